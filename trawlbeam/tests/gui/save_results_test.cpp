// "Enregistrer les résultats" over a large result set: the export runs off
// the window's thread, so the window's timers go on firing; after a moment a
// progress dialog shows, and its "Annuler" ends the export with the old file
// kept as it was. A finished export writes what the in-memory export writes.
#include <QApplication>
#include <QClipboard>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "gui_sandbox.h"
#include "document/quorvel_doc.h"
#include "results/result_set.h"
#include "results/results_export.h"
#include "results/save_results_dialog.h"
#include "window_test_main.h"

namespace {

// An unreadable file gives a marker text and not an empty array, so a comparison cannot mistake a
// missing file for an empty one, and the failure message shows what happened.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

// Each test fills a document's results directly, without a search, and installs a hook that
// answers the save dialog. SaveResults() then runs the whole export and returns once it has
// finished or been cancelled, so the checks can follow it at once.
class SaveResultsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir settingsDir_;
  QTemporaryDir out_;

  // The values follow from the index, so each entry differs: number 100 becomes
  // /data/projet/dossier3/f100.txt with size 100 and a time 100 seconds after the first. The files
  // need not exist on disk.
  static void Fill(CQuorvelDoc& document, int count) {
    ResultSet& results = document.Controller().Results();
    for (int i = 0; i < count; ++i)
      results.Add(FileResult("/data/projet/dossier" + std::to_string(i % 97) + "/", "f" + std::to_string(i) + ".txt",
                             std::uint64_t(i), FileTimeFromUnix(1'700'000'000 + i, 0)));
  }

  // Answers the save dialog: to the file path, replacing or appending.
  static void SaveTo(RecordingPrompter& prompter, const QString& path, bool replace) {
    // Path and mode are captured by value because the hook runs later, inside SaveResults(), when
    // this function's arguments are gone.
    prompter.onDialog = [path, replace](QDialog& dialog) {
      auto& form = static_cast<CSaveResultsDialog&>(dialog);
      form.fileRadio->click();
      form.pathEdit->setText(path);
      (replace ? form.replaceRadio : form.appendRadio)->setChecked(true);
      // Accepts the dialog from code, without a modal loop. Returning dialog.result() passes on
      // what the dialog itself decided, so a refused accept() is not reported as accepted.
      form.accept();
      return dialog.result();
    };
  }

 private slots:
  void initTestCase() { PointSettingsAt(settingsDir_.path()); }

  void aLargeExportShowsProgressAndCanBeCancelled_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace") << true;
    QTest::newRow("append") << false;
  }

  void aLargeExportShowsProgressAndCanBeCancelled() {
    QFETCH(bool, replace);
    RecordingPrompter prompter;
    CQuorvelDoc document(prompter);
    // Enough entries that the export is still running when the progress dialog is due. If it ended
    // sooner, no dialog would be seen and the test would fail.
    Fill(document, 800'000);
    const QString path = out_.filePath(QStringLiteral("results.txt"));
    QVERIFY(WriteExportFile(path, true, "old results\n", nullptr));
    SaveTo(prompter, path, replace);

    int ticks = 0;
    // -1 means that no progress dialog has been seen. Once set, it also stops later ticks from
    // clicking the cancel button again.
    int ticksBeforeProgress = -1;
    QTimer ticker;
    ticker.setInterval(5);
    // Runs while SaveResults() is still on the stack, from the event loop that the export keeps
    // going. A failing check in here leaves only the lambda; the test is still marked as failed.
    connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (!progress || !progress->isVisible() || ticksBeforeProgress >= 0) continue;
        ticksBeforeProgress = ticks;
        QCOMPARE(progress->accessibleName(), QStringLiteral("Progression de l'enregistrement"));
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Annuler"));
        QTest::mouseClick(cancel, Qt::LeftButton);
      }
    });
    ticker.start();
    document.SaveResults(nullptr);
    ticker.stop();
    // The dialog must be first seen on the second tick or later: at least one tick then fired
    // before it showed, so the window's thread was not blocked.
    QVERIFY2(ticksBeforeProgress > 1, qPrintable(QString::number(ticksBeforeProgress)));
    QCOMPARE(ReadBytes(path), QByteArray("old results\n"));
    // Hidden files are listed too, so a partly written temporary file left behind by the cancelled
    // export would be noticed.
    QCOMPARE(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("results.txt")});
    // Cancelling is the user's own choice and must not bring up an error message.
    QVERIFY(prompter.messages.isEmpty());
  }

  void aFinishedExportWritesEveryLine_data() {
    QTest::addColumn<bool>("toClipboard");
    QTest::newRow("file") << false;
    QTest::newRow("clipboard") << true;
  }

  void aFinishedExportWritesEveryLine() {
    QFETCH(bool, toClipboard);
    RecordingPrompter prompter;
    CQuorvelDoc document(prompter);
    Fill(document, 20'000);
    const QString path = out_.filePath(QStringLiteral("all.txt"));
    SaveTo(prompter, path, true);
    if (toClipboard) {
      // Replaces the hook installed by SaveTo(); the path is not used in this case.
      prompter.onDialog = [](QDialog& dialog) {
        static_cast<CSaveResultsDialog&>(dialog).clipboardRadio->click();
        dialog.accept();
        return dialog.result();
      };
    }
    ExportSettings settings;
    StringWriter expected;
    // Builds the expected text in memory from the same entries, matcher and shown columns. The
    // range 0 to 20'000 covers everything that Fill() added.
    WriteExport(document.Controller().Results().CopyRange(0, 20'000), settings, document.Controller().ContentsMatcher(),
                document.Controller().Shown(), expected);
    document.SaveResults(nullptr);
    QVERIFY(prompter.messages.isEmpty());
    if (toClipboard) {
      // The expected text goes through the same conversion as text meant for the clipboard, while
      // the file is compared byte for byte with the export itself.
      QCOMPARE(QApplication::clipboard()->text(), ClipboardText(expected.Text()));
    } else {
      QCOMPARE(ReadBytes(path).toStdString(), expected.Text());
    }
  }
};

WINDOW_TEST_MAIN(SaveResultsTest)
#include "save_results_test.moc"
