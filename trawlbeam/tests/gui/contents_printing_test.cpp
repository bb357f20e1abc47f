// The contents pane's drawing routine on paper and its row-breaking rules:
// rows break after spaces with at least ten characters on a row that starts
// at the margin; printed pages keep every line whole and carry the footer.
// A long job lays each page out once, draws it exactly as one pass over
// everything would, lets the window answer and can be cancelled.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "contents/contents_painter.h"
#include "contents/contents_printer.h"
#include "gui_sandbox.h"
#include "results_test_support.h"
#include "window_test_main.h"

namespace {

// Rows of text when every character is one unit wide, joined by "|".
QString Rows(const QString& raw, int firstWidth, int fullWidth, bool wrap) {
  const QString text = SegmentText(raw);
  const std::vector<int> advances(static_cast<std::size_t>(text.size()), 1);
  QStringList parts;
  for (const TextRow& row : BreakIntoRows(text, advances, firstWidth, fullWidth, wrap))
    parts.append(text.mid(row.start, row.length));
  return parts.join(QLatin1Char('|'));
}

}  // namespace

class ContentsPrintingTest : public QObject {
  Q_OBJECT

 private:
  SettingsSandbox sandbox_;
  TempTree tree_;
  QTemporaryDir out_;
  CDialogPrompter dialogs_;

  std::vector<std::unique_ptr<ResultItem>> owned_;
  std::vector<ResultItem*> entries_;

  // A small file first, then one whose `before` short lines are followed by
  // the long line and `after` more short lines.
  void MakeEntries(int before, const QString& longLine, int after) {
    std::string big;
    for (int i = 1; i <= before; ++i) big += "ligne " + std::to_string(i) + " mot court\n";
    big += longLine.toStdString() + "\n";
    for (int i = 1; i <= after; ++i) big += "suite " + std::to_string(i) + " mot court\n";
    QVERIFY(tree_.File("a.txt", "premier mot\nsans\nsecond mot\n"));
    QVERIFY(tree_.File("b.txt", big));
    owned_.clear();
    owned_.push_back(ScannedFile(tree_.Root(), "a.txt", QStringLiteral("mot")));
    owned_.push_back(ScannedFile(tree_.Root(), "b.txt", QStringLiteral("mot")));
    entries_ = {owned_[0].get(), owned_[1].get()};
  }

  ContentsPrintJob Job() const {
    ContentsPrintJob job;
    job.entries = &entries_;
    job.contentsSearch = true;
    job.baseFont = QFont(QStringLiteral("DejaVu Sans"));
    job.pointTenths = 100;
    return job;
  }

  QString PdfPath() const { return out_.filePath(QStringLiteral("contents.pdf")); }

  // Files with 0 to 6 matching lines, some of them long enough to wrap, so
  // that pages begin at titles, at first hit lines and at later ones.
  void MakeManyEntries(int files) {
    owned_.clear();
    entries_.clear();
    unsigned mix = 29;
    for (int f = 0; f < files; ++f) {
      std::string text;
      mix = mix * 1103515245u + 12345u;
      for (int line = 0; line < static_cast<int>((mix >> 16) % 7); ++line) {
        text += "ligne " + std::to_string(line) + " avec le mot";
        if (((mix >> 8) + static_cast<unsigned>(line)) % 4 == 0) {
          for (int word = 0; word < 40; ++word) text += " suite";
        }
        text += "\n";
      }
      const std::string name = "f" + std::to_string(f) + ".txt";
      QVERIFY(tree_.File(name, text.empty() ? std::string("rien\n") : text));
      owned_.push_back(ScannedFile(tree_.Root(), name, QStringLiteral("mot")));
      entries_.push_back(owned_.back().get());
    }
  }

  // Clicks "Annuler" of a visible progress dialog; false when there is none.
  static bool ClickAnnuler() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<QProgressDialog*>(widget);
      if (!progress || !progress->isVisible()) continue;
      for (QPushButton* button : progress->findChildren<QPushButton*>()) {
        if (button->text() != QStringLiteral("Annuler")) continue;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
      }
    }
    return false;
  }

  // A page as a pass over everything from the first entry draws it.
  static QImage PageOfWholePass(const ContentsFonts& fonts, const ContentsPass& base, int page, int pageCount,
                                QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ContentsPass pass = base;
    pass.firstPage = page;
    pass.pageLimit = page + 1;
    pass.pageCount = pageCount;
    RunContentsPass(painter, fonts, pass);
    return image;
  }

  static void SetUpPdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  }

  int PrintToPdf() {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, PdfPath());
    return PrintContents(printer, Job(), dialogs_);
  }

  // How many rows the last hit line of the big file takes on paper.
  int RowsOfLongLine(const QString& longLine) {
    MakeEntries(0, longLine, 0);
    entries_ = {owned_[1].get()};
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, out_.filePath(QStringLiteral("measure.pdf")));
    QPainter painter(&printer);
    const ContentsPrintJob job = Job();
    const ContentsFonts fonts = MakeContentsFonts(job.baseFont, job.pointTenths, printer.logicalDpiY());
    const int dpi = printer.logicalDpiX();
    ContentsPass pass;
    pass.width = printer.pageLayout().paintRectPixels(printer.resolution()).width() - dpi;
    pass.marginLeft = pass.marginTop = dpi / 2;
    pass.entries = &entries_;
    pass.contentsSearch = true;
    pass.printing = true;
    pass.drawing = false;
    pass.dpiX = dpi;
    RunContentsPass(painter, fonts, pass);
    painter.end();
    const int gap = dpi / 20;
    const int title = QFontMetrics(fonts.bold, &printer).height() + gap;
    const int row = QFontMetrics(fonts.regular, &printer).height();
    return (pass.maxY - pass.marginTop - title - gap) / row;
  }

 private slots:
  void rowBreaking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstWidth");
    QTest::addColumn<int>("fullWidth");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("rows");
    QTest::newRow("no wrap keeps one row") << "alpha beta gamma delta" << 5 << 5 << false << "alpha beta gamma delta";
    QTest::newRow("breaks after a space")
        << "alpha beta gamma delta epsilon" << 20 << 20 << true << "alpha beta gamma |delta epsilon";
    QTest::newRow("one long word breaks where it must")
        << "abcdefghijklmnopqrstuvwxyz" << 12 << 12 << true << "abcdefghijkl|mnopqrstuvwx|yz";
    QTest::newRow("at least ten on a full row")
        << "abcdefghijklmnopqrstuvwxyz" << 4 << 4 << true << "abcdefghij|klmnopqrst|uvwxyz";
    QTest::newRow("ten minimum still breaks after a space")
        << "ab cdefghijklmn" << 4 << 4 << true << "ab |cdefghijkl|mn";
    QTest::newRow("the row's first character is no break")
        << " abcdefghijklmno" << 12 << 12 << true << " abcdefghijk|lmno";
    QTest::newRow("no room left starts on the next row") << "alpha beta" << 0 << 20 << true << "|alpha beta";
    QTest::newRow("partial first row has no minimum") << "alpha beta" << 3 << 20 << true << "alp|ha beta";
    QTest::newRow("fits whole") << "alpha" << 20 << 20 << true << "alpha";
    QTest::newRow("tabs are spaces") << "a\tb\tc" << 20 << 20 << true << "a b c";
    QTest::newRow("tabs are break points")
        << "alpha\tbeta\tgamma\tdelta" << 12 << 12 << true << "alpha beta |gamma delta";
  }

  void rowBreaking() {
    QFETCH(QString, text);
    QFETCH(int, firstWidth);
    QFETCH(int, fullWidth);
    QFETCH(bool, wrap);
    QFETCH(QString, rows);
    QCOMPARE(Rows(text, firstWidth, fullWidth, wrap), rows);
  }

  void colourReferencesAreBlueGreenRed() {
    QCOMPARE(ColorFromColorRef(0xFF0000), QColor(0, 0, 255));
    QCOMPARE(ColorFromColorRef(0x0000FF), QColor(255, 0, 0));
    QCOMPARE(ColorRefFromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
  }

  // A three-row line that does not fit at the bottom of page 1 moves whole,
  // with its number, to page 2; the footer of page 2 reads "Page 2 of 3".
  void printedLinesMoveWholeToTheNextPage() {
    QVERIFY(out_.isValid());
    // A long line of three rows: the match first, then words up to the
    // three-row length.
    QString longLine = QStringLiteral("DEBUT mot");
    int words = 0;
    while (RowsOfLongLine(longLine + QStringLiteral(" FIN")) < 3 && words < 400) {
      longLine += QStringLiteral(" remplissage");
      ++words;
    }
    longLine += QStringLiteral(" FIN");
    QCOMPARE(RowsOfLongLine(longLine), 3);

    // The fewest short lines before it that push it to page 2.
    int before = 1;
    for (; before < 400; ++before) {
      MakeEntries(before, longLine, 0);
      if (PrintToPdf() == 2) break;
    }
    QVERIFY(before < 400);
    // There was room left on page 1: a one-row line in its place stays there.
    MakeEntries(before, QStringLiteral("ligne fin mot"), 0);
    QCOMPARE(PrintToPdf(), 1);

    int after = 1;
    for (; after < 400; ++after) {
      MakeEntries(before, longLine, after);
      if (PrintToPdf() == 3) break;
    }
    QVERIFY(after < 400);
    QCOMPARE(PdfPageCount(PdfPath()), 3);

    const QString page1 = PdfPageText(PdfPath(), 1);
    const QString page2 = PdfPageText(PdfPath(), 2);
    const QString page3 = PdfPageText(PdfPath(), 3);
    QVERIFY2(page1.contains(QStringLiteral("ligne %1 mot court").arg(before)), qPrintable(page1));
    QVERIFY(!page1.contains(QStringLiteral("DEBUT")));
    QVERIFY(!page1.contains(QStringLiteral("FIN")));
    QVERIFY(page1.contains(QStringLiteral("Page 1 of 3")));
    QVERIFY2(page2.contains(QStringLiteral("%1.").arg(before + 1)), qPrintable(page2));
    QVERIFY(page2.contains(QStringLiteral("DEBUT")));
    QVERIFY(page2.contains(QStringLiteral("FIN")));
    QVERIFY(page2.contains(QStringLiteral("Page 2 of 3")));
    QVERIFY(page3.contains(QStringLiteral("Page 3 of 3")));
    // The line's number stands on the row of its first words.
    const QStringList lines2 = page2.split(QLatin1Char('\n'));
    for (const QString& line : lines2) {
      if (line.contains(QStringLiteral("DEBUT"))) {
        QVERIFY2(line.trimmed().startsWith(QStringLiteral("%1.").arg(before + 1)), qPrintable(line));
      }
    }
    // Titles and the small file come first, on page 1.
    QVERIFY(page1.contains(QStringLiteral("a.txt")));
    QVERIFY(page1.contains(QStringLiteral("premier mot")));
  }

  // Every page drawn from its remembered start is the page a pass over all
  // entries draws, footer included, and the page count is the one the whole
  // counting pass finds.
  void pagesDrawnFromTheirStartsMatchTheWholePass() {
    MakeManyEntries(120);
    const QSize size(794, 1123);  // A4 at 96 dpi
    QImage canvas(size, QImage::Format_RGB32);
    const ContentsFonts fonts = MakeContentsFonts(QFont(QStringLiteral("DejaVu Sans")), 100, canvas.logicalDpiY());
    ContentsPass base;
    const int margin = canvas.logicalDpiX() / 2;
    base.marginLeft = base.marginRight = base.marginTop = base.marginBottom = margin;
    base.width = size.width() - 2 * margin;
    base.height = size.height() - 2 * margin;
    base.entries = &entries_;
    base.contentsSearch = true;
    base.printing = true;
    base.dpiX = canvas.logicalDpiX();

    ContentsPass counting = base;
    counting.drawing = false;
    {
      QPainter painter(&canvas);
      RunContentsPass(painter, fonts, counting);
    }
    QVERIFY(counting.pages > 5);

    QPainter painter(&canvas);
    ContentsPaginator paginator(painter, fonts, base);
    int slices = 1;
    while (!paginator.LayOutMore(3)) ++slices;
    QCOMPARE(paginator.PageCount(), counting.pages);
    QVERIFY(slices > 1);
    bool atTitle = false, atFirstHit = false, atLaterHit = false;
    for (const ContentsPageStart& start : paginator.PageStarts()) {
      atTitle = atTitle || (start.title && start.entry > 0);
      atFirstHit = atFirstHit || (!start.title && start.hit == 0);
      atLaterHit = atLaterHit || (!start.title && start.hit > 0);
    }
    QVERIFY2(atTitle && atFirstHit && atLaterHit, "the entries begin pages in each of the three ways");
    painter.end();

    for (int page = 0; page < paginator.PageCount(); ++page) {
      QImage mine(size, QImage::Format_RGB32);
      mine.fill(Qt::white);
      {
        QPainter pagePainter(&mine);
        ContentsPaginator drawing(pagePainter, fonts, base);
        while (!drawing.LayOutMore(8)) {
        }
        drawing.DrawPage(page, drawing.PageCount());
      }
      QVERIFY2(mine == PageOfWholePass(fonts, base, page, counting.pages, size),
               qPrintable(QStringLiteral("page %1").arg(page + 1)));
    }
  }

  // A long job shows its progress, lets the window's events through and
  // ends at "Annuler" without leaving a PDF file behind.
  void aLongJobCanBeCancelledAndTheWindowKeepsAnswering() {
    MakeManyEntries(600);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, PdfPath());
    ContentsPrintJob job = Job();
    job.progressDelayMs = 0;
    int ticks = 0;
    bool clicked = false;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      clicked = clicked || ClickAnnuler();
    });
    ticker.start();
    const int result = PrintContents(printer, job, dialogs_);
    ticker.stop();
    QVERIFY(ticks >= 1);
    QVERIFY(clicked);
    QCOMPARE(result, kPrintCancelled);
    QVERIFY(!QFile::exists(PdfPath()));
    // Uncancelled, the same job prints every page.
    const int pages = PrintContents(printer, Job(), dialogs_);
    QVERIFY(pages > 16);
    QCOMPARE(PdfPageCount(PdfPath()), pages);
  }

  // Cancelled inside a preview, the preview shows the pages drawn so far.
  void aPreviewCanBeCancelled() {
    MakeManyEntries(600);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    ContentsPrintJob job = Job();
    job.progressDelayMs = 0;
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                     [&](QPrinter* target) { QCOMPARE(PrintContents(*target, job, dialogs_), kPrintCancelled); });
    bool clicked = false;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { clicked = clicked || ClickAnnuler(); });
    ticker.start();
    preview.updatePreview();
    ticker.stop();
    QVERIFY(clicked);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.pageCount() < PrintToPdf());
  }

  // A printer that cannot start says why.
  void aPrintThatCannotStartSaysWhy() {
    RecordingPrompter prompter;
    MakeEntries(1, QStringLiteral("mot"), 0);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, out_.filePath(QStringLiteral("absent/contents.pdf")));
    QCOMPARE(PrintContents(printer, Job(), prompter), 0);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY2(prompter.messages[0].contains(QStringLiteral("n'existe pas")), qPrintable(prompter.messages[0]));
    QVERIFY(prompter.messages[0].contains(QStringLiteral("absent")));
  }

  // A printer page range prints only those pages, numbered as in the whole
  // job.
  void pageRangePrintsOnlyThosePages() {
    MakeEntries(150, QStringLiteral("mot"), 0);
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, PdfPath());
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    const int pages = PrintContents(printer, Job(), dialogs_);
    QVERIFY(pages >= 2);
    QCOMPARE(PdfPageCount(PdfPath()), 1);
    QVERIFY(PdfPageText(PdfPath(), 1).contains(QStringLiteral("Page 2 of %1").arg(pages)));
  }
};

WINDOW_TEST_MAIN(ContentsPrintingTest)
#include "contents_printing_test.moc"
