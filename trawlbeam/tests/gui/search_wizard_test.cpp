// The search wizard: the location rules as a table, then the sheet driven
// page by page with real clicks, Finish with and without starting, and the
// folder browser answered through its hook.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "dialogs/folder_browser.h"
#include "gui_sandbox.h"
#include "walk/local_drives.h"
#include "wizards/search_wizard.h"
#include "store/settings_store.h"
#include "window_test_main.h"

namespace {

// Clicks near the left edge at half height. Check boxes and radio buttons react only on their mark
// and text, and the middle of a wide one can lie beyond both.
void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2)); }

// A filled-in state like the one a previous run leaves behind, with only the place to look in left
// to the caller.
SearchWizardState StateLookingIn(const QString& lookIn) {
  SearchWizardState state;
  state.criteria.SetLookIn(lookIn);
  state.criteria.namePattern = QStringLiteral("*.txt");
  state.criteria.containingText = QStringLiteral("facture");
  state.criteria.containingEnabled = true;
  return state;
}

// Shows the sheet and moves it to its location page.
void ToLocationPage(CSearchWiz& sheet) {
  // The file name and contents pages come first, so two clicks on Next lead to the location page.
  // A failing check here ends only this helper, but the test is still marked as failed.
  sheet.show();
  Click(sheet.button(QWizard::NextButton));
  Click(sheet.button(QWizard::NextButton));
  QCOMPARE(sheet.currentPage(), sheet.locationPage());
}

}  // namespace

// The table test calls the location functions without a window. The others build a sheet from a
// SearchWizardState, click through it and read the outcome: State() while the sheet is open,
// Result() after Finish. Tests that start at the location page get there through ToLocationPage().
class SearchWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    // Keeps the settings in the temporary folder before a sheet is built.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
  }

  // Choices are 0 for all drives, 1 for one drive and 2 for folders. The column "shownChoice" is
  // what the page would open on for the old criteria, and "choice" is what the user picks next.
  void locationRules_data() {
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<int>("shownChoice");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("driveRoot");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QStringList>("expected");
    const QString drives = LocalDrivesItem();
    QTest::newRow("all drives") << drives << 0 << 0 << ""
                                << "" << QStringList{drives};
    QTest::newRow("folder to all drives") << "/tmp" << 2 << 0 << ""
                                          << "" << QStringList{drives};
    QTest::newRow("one drive") << "/tmp" << 2 << 1 << "/home/"
                               << "" << QStringList{"/home/"};
    // One drive was picked but none is selected: the search falls back to the default folder and
    // does not end up with an empty list.
    QTest::newRow("no drive chosen") << drives << 0 << 1 << ""
                                     << "" << QStringList{DefaultFolder()};
    // The typed text is split at the semicolon, blanks around each folder are dropped and a
    // missing final slash is added: "/usr ; /var/log/" becomes "/usr/" and "/var/log/".
    QTest::newRow("folders") << drives << 0 << 2 << ""
                             << "/usr ; /var/log/" << QStringList{"/usr/", "/var/log/"};
    QTest::newRow("no folder typed") << "/tmp;/usr" << 2 << 2 << ""
                                     << "" << QStringList{DefaultFolder()};
  }
  void locationRules() {
    QFETCH(QString, lookIn);
    QFETCH(int, shownChoice);
    QFETCH(int, choice);
    QFETCH(QString, driveRoot);
    QFETCH(QString, folderText);
    QFETCH(QStringList, expected);
    SearchCriteria criteria;
    criteria.SetLookIn(lookIn);
    QCOMPARE(LocationChoiceFor(criteria), shownChoice);
    // The new location replaces the old list. In the row "one drive" the criteria start with /tmp
    // and end with /home/ alone.
    ApplyLocation(criteria, choice, driveRoot, folderText);
    QCOMPARE(criteria.LookInList, expected);
  }

  void opensOnAllDrivesOrOnTheFolder() {
    {
      // The inner block destroys the first sheet before the second one is built.
      CSearchWiz sheet(dialogs_, nullptr, StateLookingIn(LocalDrivesItem()));
      ToLocationPage(sheet);
      CSearchWizLocation* page = sheet.locationPage();
      QVERIFY(page->allDrivesButton()->isChecked());
      QVERIFY(!page->driveList()->isEnabled());
      QVERIFY(!page->folderBox()->isEnabled());
      QVERIFY(!page->browseButton()->isEnabled());
    }
    CSearchWiz sheet(dialogs_, nullptr, StateLookingIn(QStringLiteral("/tmp;/usr")));
    ToLocationPage(sheet);
    CSearchWizLocation* page = sheet.locationPage();
    QVERIFY(page->folderButton()->isChecked());
    // The criteria store each folder with a final slash, so the text shown is not quite the text
    // passed in.
    QCOMPARE(page->folderBox()->currentText(), QStringLiteral("/tmp/;/usr/"));
    QVERIFY(page->folderBox()->isEnabled());
    QVERIFY(page->browseButton()->isEnabled());
    QVERIFY(!page->driveList()->isEnabled());
    QVERIFY(FinishShown(sheet));
  }

  void driveChoiceGivesItsRoot() {
    const QStringList drives = ListLocalDrives(false);
    SearchWizardState state = StateLookingIn(QStringLiteral("/tmp"));
    // Picks the last drive, so that a list which ignores the index and opens on its first entry is
    // noticed wherever there are several drives. It needs at least one local drive, because
    // drives.last() below requires a list that is not empty.
    state.driveIndex = int(drives.size()) - 1;
    CSearchWiz sheet(dialogs_, nullptr, state);
    ToLocationPage(sheet);
    CSearchWizLocation* page = sheet.locationPage();
    // Linux examples, in the wording of the choices.
    QCOMPARE(page->driveButton()->text(), QStringLiteral("&Lecteur précis (ex. /, /home, etc.)"));
    QCOMPARE(page->folderButton()->text(), QStringLiteral("&Dossier précis (ex. /etc, /home/moi/Documents, etc.)"));
    QCOMPARE(page->driveList()->count(), int(drives.size()));
    // The remembered drive is already selected although the page opens on the folder choice, so
    // clicking the drive button is enough to use it.
    QCOMPARE(page->driveList()->currentIndex(), state.driveIndex);
    Click(page->driveButton());
    QVERIFY(page->driveList()->isEnabled());
    QVERIFY(!page->folderBox()->isEnabled());
    Click(sheet.button(QWizard::FinishButton));
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    // The folder /tmp from the starting state is gone; only the chosen drive's root is left.
    QCOMPARE(sheet.Result().criteria.LookInList, QStringList{drives.last()});
    QCOMPARE(sheet.Result().locationChoice, int(kOneDrive));
    QCOMPARE(sheet.Result().driveIndex, state.driveIndex);
  }

  void pagesFillTheCriteria() {
    CSearchWiz sheet(dialogs_, nullptr, StateLookingIn(QStringLiteral("/tmp")));
    sheet.show();
    QCOMPARE(sheet.windowTitle(), QStringLiteral("SearchWiz"));
    CSearchWizFilename* names = sheet.filenamePage();
    QCOMPARE(names->nameBox()->currentText(), QStringLiteral("*.txt"));
    // Selects the old pattern so that the typed one replaces it and is not added to it.
    names->nameBox()->lineEdit()->selectAll();
    QTest::keyClicks(names->nameBox()->lineEdit(), "^MonDoc");
    Click(sheet.button(QWizard::NextButton));

    // "Non" greys the text out but keeps it; the switch is off at once.
    CSearchWizContents* contents = sheet.contentsPage();
    QVERIFY(contents->yesButton()->isChecked());
    QVERIFY(contents->textBox()->isEnabled());
    Click(contents->noButton());
    QVERIFY(!contents->textBox()->isEnabled());
    QCOMPARE(contents->textBox()->currentText(), QStringLiteral("facture"));
    // State() is read while the sheet is still open: the click must take effect before Next or
    // Finish.
    QVERIFY(!sheet.State().criteria.containingEnabled);
    Click(sheet.button(QWizard::NextButton));

    CSearchWizLocation* location = sheet.locationPage();
    QVERIFY(location->subfoldersYes()->isChecked());
    Click(location->subfoldersNo());
    QVERIFY(location->startBox()->isChecked());
    // The box starts out checked, so this click turns the automatic start off.
    Click(location->startBox());
    location->folderBox()->lineEdit()->selectAll();
    QTest::keyClicks(location->folderBox()->lineEdit(), "/usr;/var");
    Click(sheet.button(QWizard::FinishButton));

    const SearchWizardState& result = sheet.Result();
    QCOMPARE(result.criteria.namePattern, QStringLiteral("^MonDoc"));
    QVERIFY(!result.criteria.containingEnabled);
    QCOMPARE(result.criteria.containingText, QStringLiteral("facture"));
    QVERIFY(!result.criteria.searchSubfolders);
    // Typed without final slashes, stored with them, as in the table above.
    QCOMPARE(result.criteria.LookInList, (QStringList{"/usr/", "/var/"}));
    QVERIFY(!result.startAutomatically);

    // The next run from the same state remembers "start automatically" off.
    SearchWizardState kept = result;
    CSearchWiz again(dialogs_, nullptr, kept);
    ToLocationPage(again);
    QVERIFY(!again.locationPage()->startBox()->isChecked());
  }

  void startAutomaticallyByDefault() {
    CSearchWiz sheet(dialogs_, nullptr, StateLookingIn(QStringLiteral("/tmp")));
    ToLocationPage(sheet);
    QVERIFY(sheet.locationPage()->startBox()->isChecked());
    Click(sheet.button(QWizard::FinishButton));
    // The starting state did not set this, so the value comes from the defaults of
    // SearchWizardState.
    QVERIFY(sheet.Result().startAutomatically);
    QCOMPARE(sheet.Result().criteria.LookInList, QStringList{"/tmp/"});
  }

  void browseMakesTheOnlyFolder() {
    QTemporaryDir chosen;
    RecordingPrompter prompter;
    // The prompter answers the folder browser with this path, so no real dialog opens.
    prompter.folder = chosen.path();
    CSearchWiz sheet(prompter, nullptr, StateLookingIn(LocalDrivesItem()));
    ToLocationPage(sheet);
    CSearchWizLocation* page = sheet.locationPage();
    // The sheet opens on all drives, where the folder box and the browse button are disabled. The
    // click on the folder choice enables both.
    Click(page->folderButton());
    page->folderBox()->lineEdit()->setText(QStringLiteral("/usr/;/var/"));
    Click(page->browseButton());
    // The browser starts in the first folder of the list, without its final slash: "/usr/;/var/"
    // gives "/usr".
    QCOMPARE(prompter.folderStarts, QStringList{QStringLiteral("/usr")});
    QVERIFY(page->folderButton()->isChecked());
    QCOMPARE(page->folderBox()->currentText(), chosen.path() + QLatin1Char('/'));
    // Both typed folders are replaced by the chosen one, and the criteria already hold it before
    // Finish is clicked.
    QCOMPARE(sheet.State().criteria.LookInList, QStringList{chosen.path() + QLatin1Char('/')});
  }

 private:
  // On the last page Finish takes the place of Next. isVisible() is also false while the sheet
  // itself is hidden, so the sheet has to be shown first.
  static bool FinishShown(QWizard& wizard) {
    return wizard.button(QWizard::FinishButton)->isVisible() && !wizard.button(QWizard::NextButton)->isVisible();
  }

  QTemporaryDir settingsDir_;
  // Used by the tests that do not open the folder browser. As a member it outlives the sheets
  // those tests create.
  CDialogPrompter dialogs_;
};

WINDOW_TEST_MAIN(SearchWizardTest)
#include "search_wizard_test.moc"
