// Renders a search window after a real contents search (the results, one
// file's matching lines with their highlights, word wrap off and on, the
// contents pane with a dark palette) and
// prints that file's lines to a PDF. Checks that the pictures show
// highlighted text and that the PDF has a page; with TRAWLBEAM_SHOTS_DIR set,
// the pictures and the PDF are saved there (docs/make-trawlbeam-results-shots.sh
// turns the PDF's first page into a picture) for people to look at.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPrinter>
#include <QTest>

#include <cstdlib>

#include "app/child_frame.h"
#include "contents/contents_printer.h"
#include "criteria/criteria_sheet.h"
#include "results/file_list_view.h"
#include "gui_sandbox.h"
#include "app/main_frame.h"
#include "document/quorvel_doc.h"
#include "results/result_set.h"
#include "results/results_model.h"
#include "criteria/search_for_view.h"
#include "window_test_main.h"

// Takes one real search from criteria to results list to contents pane, then uses the same
// document for the pictures and for the print. The order of steps matters: the criteria go into
// the document, the form is refreshed from them, the search has to finish, and one row has to be
// selected before the pane has anything to draw. Save() grabs a widget and stores it, and
// HasColour() judges the grab by its pixels, so the checks need no stored reference picture.
class ResultsShotsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    // Done before a window exists, so that settings are read from and written to the temporary
    // folder and not the user's own.
    PointSettingsAt(settingsDir_.path());
    outDir_ = qEnvironmentVariable("TRAWLBEAM_SHOTS_DIR");
    // Without the environment variable the pictures go to a folder that is deleted along with this
    // object.
    if (outDir_.isEmpty()) outDir_ = scratch_.path();
  }

  void searchWindowWithContents() {
    RecordingPrompter prompter;
    // The comment inside Push() makes one line far longer than the others. The wrapped and
    // unwrapped pictures can differ only if some line is too wide for the pane.
    WriteFile(tree_.path(), QStringLiteral("src/queue.cpp"),
              "#include <mutex>\n"
              "// A queue shared by the reader and the writer threads.\n"
              "class Queue {\n"
              " public:\n"
              "  void Push(int value) {\n"
              "    std::lock_guard<std::mutex> guard(mutex_);  // the mutex protects items_ and its size, "
              "which the reader looks at without waiting for the writer to finish its whole batch of values\n"
              "    items_.push_back(value);\n"
              "  }\n"
              "\n"
              " private:\n"
              "  std::mutex mutex_;\n"
              "  std::vector<int> items_;\n"
              "};\n");
    WriteFile(tree_.path(), QStringLiteral("src/log.cpp"), "static std::mutex logMutex;\nvoid Log() {}\n");
    // The one file without "mutex". It matches the name pattern but must be left out, so four
    // files on disk give the three results expected below.
    WriteFile(tree_.path(), QStringLiteral("src/main.cpp"), "int main() { return 0; }\n");
    WriteFile(tree_.path(), QStringLiteral("include/lock.h"), "#pragma once\n#include <mutex>\n");

    CMainFrame frame(prompter);
    frame.resize(960, 640);
    frame.show();
    CChildFrame* search = frame.NewSearch();
    search->showMaximized();
    // A reference into the document: the assignments below change the criteria directly and bypass
    // the form's fields.
    SearchCriteria& criteria = search->Doc().Edited();
    criteria.SetLookIn(tree_.path());
    criteria.namePattern = QStringLiteral("*.cpp;*.h");
    criteria.containingEnabled = true;
    criteria.containingText = QStringLiteral("mutex");
    // The form shows the criteria it searches for.
    auto* form = dynamic_cast<CSearchForView*>(search->CriteriaPane());
    QVERIFY(form && form->Sheet());
    // Passing false fills the fields from the criteria. The criteria were changed behind the form,
    // so its fields have to catch up before the search starts.
    QVERIFY(form->Sheet()->SaveAndValidate(false));
    QVERIFY(search->Doc().StartSearch());
    // The search goes on after StartSearch() returns. QTRY keeps the event loop running while it
    // waits, for up to 20 seconds, so that results and messages can arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!search->Doc().IsSearching(), 20000);
    QTRY_COMPARE(frame.MessageText(), QStringLiteral("3 fichiers trouvés"));

    auto* list = dynamic_cast<CFileListView*>(search->ResultsPane());
    QVERIFY(list);
    QTRY_COMPARE(list->Model().rowCount(), 3);
    // Sort before looking for the row: sorting moves rows, and a row number found earlier could
    // then point at another file.
    list->SortBy(ResultSet::kSortByName);
    // Stays -1 if the file is not listed, so the check below fails and no wrong row gets selected.
    int queueRow = -1;
    for (int row = 0; row < list->Model().rowCount(); ++row)
      if (list->Model().index(row, 0).data().toString() == QStringLiteral("queue.cpp")) queueRow = row;
    QVERIFY(queueRow >= 0);
    list->SelectOnly(queueRow);
    // The contents pane and the print job both work on the displayed entries, so the selection
    // must have reached the document before a picture is taken.
    QTRY_COMPARE(search->Doc().DisplayedEntries().size(), std::size_t{1});

    search->Doc().SetWordWrap(false);
    const QImage unwrapped = Save(frame, QStringLiteral("results-contents"));
    search->Doc().SetWordWrap(true);
    const QImage wrapped = Save(frame, QStringLiteral("results-contents-wrapped"));
    // The matches are drawn in the highlight colour.
    const int bgr = search->Doc().HighlightColor();
    // The colour is packed with red in the lowest byte, then green, then blue. For example
    // 0x0080FFFF gives red 255, green 255 and blue 128. QColor's own packed form has red and blue
    // the other way round.
    const QColor highlight(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    QVERIFY(HasColour(unwrapped, highlight));
    QVERIFY(HasColour(wrapped, highlight));
    // Wrapping moves the long line's end to rows of its own.
    QVERIFY(unwrapped != wrapped);

    // With a dark desktop palette the pane draws light text on dark.
    const QPalette light = QApplication::palette();
    // The palette applies to the whole application, so it stays changed only while the two dark
    // pictures are taken.
    QApplication::setPalette(DarkPalette());
    auto* contents = search->ContentsPane()->Widget();
    const QImage dark = Save(*contents, QStringLiteral("results-contents-dark"));
    // Only the viewport, so that the dark pixel test below sees the text area without the widget's
    // frame or scroll bars.
    const QImage darkText = static_cast<QAbstractScrollArea*>(contents)->viewport()->grab().toImage();
    // Restored before the checks: a failing QVERIFY returns from the function at once and would
    // leave the dark palette set.
    QApplication::setPalette(light);
    QVERIFY(HasColour(dark, DarkPalette().color(QPalette::Text)));
    QVERIFY(HasColour(dark, highlight));
    // Nothing darker than the background: no black text is left.
    bool blackText = false;
    // value() is the largest of the three channels. The dark background (30, 30, 30) gives 30 and
    // passes the limit of 25, while black text gives 0 and is caught.
    for (int y = 0; y < darkText.height(); ++y)
      for (int x = 0; x < darkText.width(); ++x)
        if (QColor(darkText.pixel(x, y)).value() < 25) blackText = true;
    QVERIFY(!blackText);

    QPrinter printer(QPrinter::HighResolution);
    // Writing PDF needs no real printer on the machine that runs the test.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A5));
    const QString pdf = QDir(outDir_).filePath(QStringLiteral("trawlbeam-results-printed.pdf"));
    printer.setOutputFileName(pdf);
    ContentsPrintJob job;
    const std::vector<ResultItem*> entries = search->Doc().DisplayedEntries();
    // The job holds a pointer to this local vector, which therefore has to live until
    // PrintContents() returns.
    job.entries = &entries;
    job.contentsSearch = true;
    job.wordWrap = true;
    job.baseFont = QFont(QStringLiteral("DejaVu Sans"));
    QCOMPARE(PrintContents(printer, job, prompter), 1);
    // QFileInfo gives size 0 for a missing file, so this covers both a missing and an empty PDF.
    QVERIFY(QFileInfo(pdf).size() > 0);
  }

 private:
  // Pending events are handled first, so that a change of setting, selection or palette made just
  // before shows in the grab. If the file cannot be written, the result is a null image;
  // HasColour() finds nothing in it and the calling test fails.
  QImage Save(QWidget& widget, const QString& name) {
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    if (!image.save(QDir(outDir_).filePath(QStringLiteral("trawlbeam-%1.png").arg(name)))) return {};
    return image;
  }

  // Two of these colours are tied to the checks in the test: Base must stay brighter than its
  // limit of 25, and Text must stay far enough from Base for HasColour() to tell them apart.
  static QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(45, 45, 48));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return dark;
  }

  // Accepts a pixel when each channel is less than 40 away from the wanted one, since smoothed
  // glyph edges blend text with background. For 230 that means 191 to 255, so a background of 30
  // is not taken for text. One such pixel is enough; an empty image gives false.
  static bool HasColour(const QImage& image, const QColor& wanted) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor colour = image.pixelColor(x, y);
        if (std::abs(colour.red() - wanted.red()) < 40 && std::abs(colour.green() - wanted.green()) < 40 &&
            std::abs(colour.blue() - wanted.blue()) < 40)
          return true;
      }
    return false;
  }

  QTemporaryDir settingsDir_;
  QTemporaryDir scratch_;
  QTemporaryDir tree_;
  QString outDir_;
};

WINDOW_TEST_MAIN(ResultsShotsTest)
#include "results_shots_test.moc"
