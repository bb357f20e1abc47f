// Renders the main window and the shell's dialogs offscreen and checks they
// draw something; with TRAWLBEAM_SHOTS_DIR set, the pictures are saved there
// (docs/make-trawlbeam-shell-shots.sh) for people to look at.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "dialogs/about_dialog.h"
#include "app/child_frame.h"
#include "dialogs/clear_history_dialog.h"
#include "dialogs/command_line_help_dialog.h"
#include "dialogs/configuration_dialog.h"
#include "gui_sandbox.h"
#include "app/main_frame.h"
#include "document/quorvel_doc.h"
#include "wizards/regexp_test_dialog.h"
#include "results/save_results_dialog.h"
#include "window_test_main.h"

// Shows the main window after a finished search, then six of the shell's dialogs, and writes a PNG
// picture of each. Qt Test runs initTestCase first, which points the settings at a temporary
// folder and settles the output folder. Both tests then pass their widgets to Save, which does the
// checking and the writing.
class ShellShotsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    PointSettingsAt(settingsDir_.path());
    outDir_ = qEnvironmentVariable("TRAWLBEAM_SHOTS_DIR");
    // Without the variable the pictures go to a temporary folder that is removed with the test
    // object, so writing them is still exercised.
    if (outDir_.isEmpty()) outDir_ = scratch_.path();
  }

  void mainWindowAfterASearch() {
    RecordingPrompter prompter;
    WriteFile(tree_.path(), QStringLiteral("src/a.h"), "std::mutex m;\n");
    WriteFile(tree_.path(), QStringLiteral("src/b.h"), "int b;\n");
    CMainFrame frame(prompter);
    frame.resize(900, 600);
    frame.show();
    CChildFrame* search = frame.NewSearch();
    search->Doc().Edited().SetLookIn(tree_.path());
    search->Doc().Edited().namePattern = QStringLiteral("*.h");
    QVERIFY(search->Doc().StartSearch());
    QTRY_VERIFY_WITH_TIMEOUT(!search->Doc().IsSearching(), 20000);
    // The criteria name no text to find, so src/a.h and src/b.h both count whatever they contain.
    // The picture waits for this message and therefore shows a finished search.
    QTRY_COMPARE(frame.MessageText(), QStringLiteral("2 fichiers trouvés"));
    Save(frame, QStringLiteral("main"));
  }

  void dialogs() {
    RecordingPrompter prompter;
    SearchCriteria criteria;
    ExportSettings exportSettings;
    exportSettings.hadContaining = true;
    CSaveResultsDialog save(prompter, exportSettings, true);
    Save(save, QStringLiteral("save-results"));
    CConfigurationDialog configuration(criteria);
    Save(configuration, QStringLiteral("configuration"));
    CClearHistoryDialog history(prompter);
    Save(history, QStringLiteral("clear-history"));
    CAboutDialog about(prompter);
    Save(about, QStringLiteral("about"));
    CRegExpTestDialog test(prompter);
    Save(test, QStringLiteral("regexp-test"));
    CCommandLineHelpDialog help;
    Save(help, QStringLiteral("command-line-help"));
  }

 private:
  // A failed check here returns from Save only; the calling test goes on with its next picture and
  // still ends as failed.
  void Save(QWidget& widget, const QString& name) {
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    const QImage image = widget.grab().toImage();
    QVERIFY(!image.isNull());
    // A widget that was never laid out can still give a non-null image, so a minimum size is asked
    // for too.
    QVERIFY(image.width() > 100 && image.height() > 50);
    QVERIFY(image.save(QDir(outDir_).filePath(QStringLiteral("trawlbeam-shell-%1.png").arg(name))));
  }

  QTemporaryDir settingsDir_;
  QTemporaryDir scratch_;
  QTemporaryDir tree_;
  QString outDir_;
};

WINDOW_TEST_MAIN(ShellShotsTest)
#include "shell_shots_test.moc"
