// The contents pane on screen: the help text while nothing is selected, the
// selected entries with their matching lines (rescanned when their scan
// stopped early) and the highlight, word wrap on and off, the font and
// colour dialogs with their settings, printing and preview to PDF.
#include <QFont>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "content_scanner.h"
#include "contents_dialogs.h"
#include "contents_view.h"
#include "quorvel_doc.h"
#include "result_set.h"
#include "results_test_support.h"
#include "window_test_main.h"

namespace {

// Answers the pane's dialogs: a chosen font and colour, a PDF file for
// printing.
class FakeDialogs : public ContentsDialogs {
 public:
  bool ChooseFont(QWidget*, QFont& font) override {
    offeredFont = font;
    if (!accept) return false;
    font = chosenFont;
    return true;
  }
  bool ChooseColour(QWidget*, QColor& colour) override {
    offeredColour = colour;
    if (!accept) return false;
    colour = chosenColour;
    return true;
  }
  bool SetUpPrintJob(QWidget*, QPrinter& printer) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return accept;
  }
  bool SetUpPrinter(QWidget*, QPrinter&) override { return accept; }
  void Preview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    paint(&printer);
    previewed = true;
  }

  bool accept = true;
  QFont chosenFont;
  QColor chosenColour;
  QFont offeredFont;
  QColor offeredColour;
  QString pdf;
  bool previewed = false;
};

// How many pixels of the image have exactly this colour.
int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
  return count;
}

}  // namespace

class ContentsViewTest : public QObject {
  Q_OBJECT

 private:
  SettingsSandbox sandbox_;
  TempTree tree_;
  QTemporaryDir out_;

  // A document whose result set holds one file of `lines` matching lines,
  // scanned only up to its first hit (as a first-phase scan leaves it): the
  // first hit comes before 90 KB of other lines, the rest after them.
  void FillDocument(CQuorvelDoc& document, int lines, const std::string& longLine = {}) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
      text += "ligne " + std::to_string(i) + " avec\tle mot ici\n";
      if (i == 1)
        for (int pad = 0; pad < 3000; ++pad) text += "remplissage sans rien a trouver\n";
    }
    text += longLine;
    QVERIFY(tree_.File("found.txt", text));
    SearchController& controller = document.Controller();
    controller.Shown().containingEnabled = true;
    controller.ContentsMatcher().SetExpression(QStringLiteral("mot"), false);
    FileResult item(tree_.Root(), "found.txt", text.size(), FileTimeFromUnix(1'700'000'000, 0));
    std::vector<char> work(kScanBufferSize);
    std::vector<char> read(kScanBufferSize);
    item.ScanContents(controller.ContentsMatcher(), work.data(), read.data(), kScanBufferSize, &controller.Shown(),
                      true);
    controller.Results().Add(item);
  }

 private slots:
  void init() { sandbox_.Clear(); }

  void helpTextWhileNothingIsShown() {
    CQuorvelDoc document;
    CFileContentsView view(document);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    QVERIFY(CountPixels(image, view.palette().color(QPalette::Text).rgb()) > 50);
    QVERIFY(view.LastPass().entries == nullptr);
    QVERIFY(ContentsHelpText().startsWith(QStringLiteral("Affichage du contenu (zone imprimable)\n\n")));
  }

  // Showing a selection rescans a file whose scan stopped at its first hit,
  // then draws every line with the match in the highlight colour.
  void showsTheSelectionWithItsRescannedLines() {
    CQuorvelDoc document;
    CFileContentsView view(document);
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FillDocument(document, 40);
    const std::string path = tree_.Root() + "found.txt";
    QCOMPARE(document.Controller().Results().FindByPath(path)->HitCount(), 1);
    {
      auto store = settings::OpenSettings();
      store->setValue(QStringLiteral("Window Settings/HighlightColor"), 0x0000FF);  // red
    }
    QVERIFY(document.ShowContents({path}));
    QCOMPARE(document.DisplayedEntries()[0]->HitCount(), 40);
    const QImage image = view.viewport()->grab().toImage();
    QVERIFY(CountPixels(image, qRgb(255, 0, 0)) > 20);
    QCOMPARE(document.HighlightColor(), 0x0000FF);
    // Every line was laid out: the drawing is taller than the pane.
    QVERIFY(view.LastPass().maxY > view.viewport()->height());
    QVERIFY(view.verticalScrollBar()->maximum() > 0);
  }

  // Word wrap off: a long line is one row and the pane scrolls sideways;
  // on: rows break, nothing is wider than the pane, the drawing is taller.
  void wordWrapOnAndOff() {
    CQuorvelDoc document;
    CFileContentsView view(document);
    view.resize(700, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::string longLine = "mot";
    for (int i = 0; i < 60; ++i) longLine += " suite" + std::to_string(i);
    FillDocument(document, 1, longLine + "\n");
    QVERIFY(document.ShowContents({tree_.Root() + "found.txt"}));
    if (document.WordWrap()) document.SetWordWrap(false);
    view.viewport()->repaint();
    const int unwrappedHeight = view.LastPass().maxY;
    QVERIFY(view.LastPass().maxX > view.viewport()->width());
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);

    document.SetWordWrap(true);
    view.viewport()->repaint();
    QVERIFY(view.LastPass().maxX <= view.viewport()->width());
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    QVERIFY(view.LastPass().maxY > unwrappedHeight);
  }

  void fontDialogStoresTheFont_data() {
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
  }

  void fontDialogStoresTheFont() {
    QFETCH(bool, remember);
    {
      auto store = settings::OpenSettings();
      store->setValue(QStringLiteral("Options/RememberWindowSize"), remember ? 1 : 0);
    }
    FakeDialogs dialogs;
    ContentsDialogs* previous = SetContentsDialogs(&dialogs);
    CQuorvelDoc document;
    {
      CFileContentsView view(document);
      QCOMPARE(view.PointTenths(), 80);
      dialogs.chosenFont = QFont(QStringLiteral("DejaVu Serif"));
      dialogs.chosenFont.setPointSizeF(12.5);
      dialogs.chosenFont.setBold(true);
      dialogs.chosenFont.setUnderline(true);
      document.BroadcastToViews(WM_CONTENTS_FONT);
      QCOMPARE(dialogs.offeredFont.pointSizeF(), 8.0);
      QCOMPARE(view.PointTenths(), 125);
      QCOMPARE(view.BaseFont().weight(), QFont::Normal);
      QVERIFY(!view.BaseFont().underline());
    }
    SetContentsDialogs(previous);
    auto store = settings::OpenSettings();
    QCOMPARE(store->contains(QStringLiteral("Window Settings/ContentsFont")), remember);
    QCOMPARE(store->contains(QStringLiteral("Window Settings/ContentsFontPointSize")), remember);
    QFont font;
    int tenths = 0;
    CFileContentsView::ReadFontSettings(font, tenths);
    QCOMPARE(tenths, remember ? 125 : 80);
    QCOMPARE(font.family(), remember ? QStringLiteral("DejaVu Serif") : QStringLiteral("Arial"));
    if (remember) {
      QCOMPARE(store->value(QStringLiteral("Window Settings/ContentsFontPointSize")).toInt(), 125);
      // Only both values together count.
      store->remove(QStringLiteral("Window Settings/ContentsFontPointSize"));
      store->sync();
      CFileContentsView::ReadFontSettings(font, tenths);
      QCOMPARE(tenths, 80);
      QCOMPARE(font.family(), QStringLiteral("Arial"));
    }
  }

  // The colour is stored whatever "RememberWindowSize" says.
  void colourDialogStoresTheColour() {
    {
      auto store = settings::OpenSettings();
      store->setValue(QStringLiteral("Options/RememberWindowSize"), 0);
      store->setValue(QStringLiteral("Window Settings/HighlightColor"), 0x00FF00);
    }
    FakeDialogs dialogs;
    ContentsDialogs* previous = SetContentsDialogs(&dialogs);
    CQuorvelDoc document;
    CFileContentsView view(document);
    dialogs.chosenColour = QColor(0x11, 0x22, 0x33);
    document.BroadcastToViews(WM_CONTENTS_COLOUR);
    SetContentsDialogs(previous);
    QCOMPARE(dialogs.offeredColour, QColor(0, 255, 0));
    QCOMPARE(document.HighlightColor(), 0x332211);
    auto store = settings::OpenSettings();
    QCOMPARE(store->value(QStringLiteral("Window Settings/HighlightColor")).toInt(), 0x332211);
  }

  void printAndPreviewWriteThePages() {
    QVERIFY(out_.isValid());
    FakeDialogs dialogs;
    dialogs.pdf = out_.filePath(QStringLiteral("print.pdf"));
    ContentsDialogs* previous = SetContentsDialogs(&dialogs);
    CQuorvelDoc document;
    CFileContentsView view(document);
    FillDocument(document, 150);
    QVERIFY(document.ShowContents({tree_.Root() + "found.txt"}));
    document.BroadcastToViews(WM_CONTENTS_PRINT);
    const int pages = PdfPageCount(dialogs.pdf);
    QVERIFY(pages >= 2);
    QVERIFY(PdfPageText(dialogs.pdf, 2).contains(QStringLiteral("Page 2 of %1").arg(pages)));
    QVERIFY(PdfPageText(dialogs.pdf, 1).contains(QStringLiteral("found.txt")));
    QVERIFY(QFile::remove(dialogs.pdf));

    QVERIFY(view.OnCommand(57609));  // print preview while the pane is active
    QVERIFY(dialogs.previewed);
    QCOMPARE(PdfPageCount(dialogs.pdf), pages);

    // A print dialog that is cancelled prints nothing.
    QVERIFY(QFile::remove(dialogs.pdf));
    dialogs.accept = false;
    document.BroadcastToViews(WM_CONTENTS_PRINT);
    QVERIFY(!QFile::exists(dialogs.pdf));
    SetContentsDialogs(previous);
  }
};

WINDOW_TEST_MAIN(ContentsViewTest)
#include "contents_view_test.moc"
