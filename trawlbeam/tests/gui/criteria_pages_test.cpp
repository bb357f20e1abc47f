// The criteria sheet and its pages on real widgets: data exchange both
// ways, the fields that enable and tick each other, the Expert switch, the
// folder browser, "Dossiers multiples" and the pages' layout.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "criteria/advanced_page.h"
#include "criteria/basic_page.h"
#include "criteria/criteria_combo.h"
#include "criteria/criteria_messages.h"
#include "criteria/criteria_sheet.h"
#include "dialogs/folder_browser.h"
#include "gui_sandbox.h"
#include "layout/layout_fit.h"
#include "layout/layout_geometry.h"
#include "walk/local_drives.h"
#include "report/message_sink.h"
#include "dialogs/multiple_folders_dlg.h"
#include "criteria/ole_date.h"
#include "criteria/options_page.h"
#include "criteria/search_criteria.h"
#include "wizards/search_wizard.h"
#include "store/settings_store.h"
#include "window_test_main.h"

namespace {

// The lines "Dossiers multiples" gets typed before OK, per test.
QString g_typedLines;
// What the dialog showed when it opened.
QStringList g_opened;

// Plays the user for the prompter's onDialog hook. A dialog of another class is answered Rejected
// without being shown; a CMultipleFoldersDlg is recorded, filled from g_typedLines and closed with
// its own OK button.
int TypeLinesAndAccept(QDialog& shown) {
  auto* found = qobject_cast<CMultipleFoldersDlg*>(&shown);
  if (!found) return QDialog::Rejected;
  CMultipleFoldersDlg& dialog = *found;
  dialog.show();
  // The snapshot has to come before setPlainText below, which replaces the text the dialog opened
  // with.
  g_opened = {dialog.Lines()->toPlainText(), dialog.Recent()->currentText(), dialog.windowTitle()};
  dialog.Lines()->setPlainText(g_typedLines);
  // OK is clicked rather than accept() called, so the dialog's own button handling runs, and the
  // code returned is whatever that handling left in result().
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  return dialog.result();
}

}  // namespace

// Qt Test runs the private slots in declaration order and feeds each test that has a matching
// _data slot once per row. Tests set up criteria_, call MakeSheet, act on the widgets, then
// compare criteria_ and what prompter_ recorded.
class CriteriaPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void sizesInKilobytes_data();
  void sizesInKilobytes();
  void invalidDatesShowTodayAndStayDisabled();
  void typedDateIsStored();
  void datesTypedInFrench_data();
  void datesTypedInFrench();
  void badFieldIsRefusedWithTheFocusOnIt_data();
  void badFieldIsRefusedWithTheFocusOnIt();
  void editsFollowTheirCheckBoxes();
  void containingSwitchFollowsTheText();
  void expertSwitchKeepsTypedValues();
  void optionsAreExchangedAndRemembered();
  void folderBrowserReplacesTheLookInFolders();
  void multipleFolders_data();
  void multipleFolders();
  void multipleFoldersAddsTheRecentText();
  void multipleFoldersResizes();
  void wizardButtonsNeedRegularExpressions();
  void basicWizardRunsThroughThePrompter();
  void tooltipsAndAccessibleNames();
  void pagesStretchWithTheSheet();
  void nothingClippedNorOverlapping();

 private:
  void MakeSheet(const QString& tab);
  // Both accessors cast the page that is in the sheet at that moment, so the one for the other
  // kind of page returns null. Fetch page and widget pointers again after each
  // SetActiveCriteriaTab or MakeSheet instead of keeping them.
  CAdvancedSearch* Advanced() const { return qobject_cast<CAdvancedSearch*>(sheet_->CriteriaPage()); }
  CBasicSearch* Basic() const { return qobject_cast<CBasicSearch*>(sheet_->CriteriaPage()); }

  // Shared by all tests of the run, so a setting written in one test is still there in the next;
  // criteria_ and prompter_, by contrast, start afresh.
  QTemporaryDir settingsDir_;
  SearchCriteria criteria_;
  std::unique_ptr<CSearchOptions> sheet_;
  // Answers in place of the user: folder is the folder browser's reply and onDialog handles
  // dialogs, while messages, folderStarts and dialogTitles keep what was asked, in order.
  std::unique_ptr<RecordingPrompter> prompter_;
};

void CriteriaPagesTest::initTestCase() {
  // A failure in initTestCase makes Qt Test skip every test, so none of them runs before the
  // settings have been redirected to the temporary folder.
  QVERIFY(settingsDir_.isValid());
  PointSettingsAt(settingsDir_.path());
}

// Runs before each test and before each data row, so recorded messages, hooks and criteria never
// carry over from one row to the next.
void CriteriaPagesTest::init() {
  criteria_ = SearchCriteria();
  criteria_.SetLookIn(QDir::tempPath());
  prompter_ = std::make_unique<RecordingPrompter>();
}

void CriteriaPagesTest::cleanup() {
  // The sheet goes first because it was built on *prompter_ and reports through it; the other
  // order would leave it with a dangling reference.
  sheet_.reset();
  prompter_.reset();
}

// Builds a sheet on criteria_ with the given page in front. The tab is chosen before InitDialog
// loads the values, so everything the criteria need must be set before this call. A sheet from an
// earlier call is replaced.
void CriteriaPagesTest::MakeSheet(const QString& tab) {
  // The callback returns a reference, not a copy, so what the sheet saves lands in criteria_
  // itself, where the tests look for it.
  sheet_ = std::make_unique<CSearchOptions>([this]() -> SearchCriteria& { return criteria_; }, *prompter_);
  QVERIFY(sheet_->SetActiveCriteriaTab(tab));
  sheet_->InitDialog();
  sheet_->show();
  // Focus and keyboard checks only work in an active window, hence the wait here rather than in
  // each test.
  QVERIFY(QTest::qWaitForWindowActive(sheet_.get()));
}

// storedBytes goes into both size limits and shown is expected in both fields; typed goes into the
// minimum alone, and savedBytes is what the minimum must then hold.
void CriteriaPagesTest::sizesInKilobytes_data() {
  QTest::addColumn<quint64>("storedBytes");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<quint64>("savedBytes");

  QTest::newRow("1 KB is stored as 1024") << quint64(0) << "0"
                                          << "1" << quint64(1024);
  // 1500 / 1024 is 1 with 476 left over, and the rest is dropped: the field shows 1, and saving
  // that 1 gives 1024 bytes, not the 1500 loaded.
  QTest::newRow("1500 bytes show as 1") << quint64(1500) << "1"
                                        << "1" << quint64(1024);
  // 5 << 30 is 5368709120 bytes, more than 32 bits can hold, and 5242880 times 1024. The row fails
  // if either conversion goes through a 32-bit integer.
  QTest::newRow("large") << quint64(5ull << 30) << "5242880"
                         << "5242880" << quint64(5ull << 30);
}

void CriteriaPagesTest::sizesInKilobytes() {
  QFETCH(quint64, storedBytes);
  QFETCH(QString, shown);
  QFETCH(QString, typed);
  QFETCH(quint64, savedBytes);

  criteria_.sizeRange.minBytes = storedBytes;
  criteria_.sizeRange.maxBytes = storedBytes;
  MakeSheet(QStringLiteral("Advanced"));
  QCOMPARE(Advanced()->MinSize()->text(), shown);
  QCOMPARE(Advanced()->MaxSize()->text(), shown);

  Advanced()->MinSize()->setText(typed);
  // The box starts unticked, so one click ticks it. The maximum's box is left alone, which is why
  // minEnabled must come out as 1 and maxEnabled as 0.
  QTest::mouseClick(Advanced()->MinSwitch(), Qt::LeftButton);
  QVERIFY(sheet_->SaveAndValidate(true));
  QCOMPARE(quint64(criteria_.sizeRange.minBytes), savedBytes);
  QCOMPARE(criteria_.sizeRange.minEnabled, 1);
  QCOMPARE(criteria_.sizeRange.maxEnabled, 0);
}

// Two kinds of unusable date are loaded, the invalid marker and a number too large for a calendar
// date. Both must be replaced by today without their check boxes being ticked.
void CriteriaPagesTest::invalidDatesShowTodayAndStayDisabled() {
  criteria_.dateRange.afterDate = kInvalidOleDate;
  criteria_.dateRange.beforeDate = 1e9;  // beyond the year 9999
  MakeSheet(QStringLiteral("Advanced"));
  const QString today = FormatCriteriaDate(OleDateFromDateTime(QDateTime::currentDateTime()));
  QCOMPARE(Advanced()->AfterDate()->text(), today);
  QCOMPARE(Advanced()->BeforeDate()->text(), today);
  QVERIFY(!Advanced()->AfterDate()->isEnabled());
  QVERIFY(!Advanced()->BeforeDate()->isEnabled());
  // The criteria hold today as well, not the invalid dates.
  QCOMPARE(DateTimeFromOleDate(criteria_.dateRange.afterDate).date(), QDate::currentDate());
  QCOMPARE(DateTimeFromOleDate(criteria_.dateRange.beforeDate).date(), QDate::currentDate());
  // The date alone is shown: the text reads back as midnight of that day.
  QCOMPARE(DateTimeFromOleDate(ParseCriteriaDate(today)), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// The two fields cover two ways of writing a date: the system locale's short format and the
// program's own FormatCriteriaDate. Neither box is ticked, so this also shows that dates are
// stored while their limits are off.
void CriteriaPagesTest::typedDateIsStored() {
  MakeSheet(QStringLiteral("Advanced"));
  const QDate date(2003, 7, 14);
  Advanced()->AfterDate()->setText(QLocale::system().toString(date, QLocale::ShortFormat));
  // February 29 exists in 2024 because it is a leap year. The null QTime makes QDateTime use
  // midnight.
  Advanced()->BeforeDate()->setText(FormatCriteriaDate(OleDateFromDateTime(QDateTime(QDate(2024, 2, 29), QTime()))));
  QVERIFY(sheet_->SaveAndValidate(true));
  QCOMPARE(DateTimeFromOleDate(criteria_.dateRange.afterDate).date(), date);
  QCOMPARE(DateTimeFromOleDate(criteria_.dateRange.beforeDate).date(), QDate(2024, 2, 29));
}

// What the French formats accept: one- or two-digit days and months, two- or
// four-digit years, the long format with or without its weekday, a time
// after the date; anything else is no date.
void CriteriaPagesTest::datesTypedInFrench_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QDateTime>("expected");  // invalid: refused
  const QDateTime feb1(QDate(2026, 2, 1), QTime(0, 0));
  QTest::newRow("short") << "01/02/2026" << feb1;
  QTest::newRow("one-digit day and month") << "1/2/2026" << feb1;
  QTest::newRow("two-digit year") << "01/02/26" << feb1;
  QTest::newRow("all short") << "1/2/26" << feb1;
  // Two-digit years are split between centuries: 99 becomes 1999, while 26 in the rows above
  // becomes 2026.
  QTest::newRow("last century") << "31/12/99" << QDateTime(QDate(1999, 12, 31), QTime(0, 0));
  QTest::newRow("long") << "dimanche 1 février 2026" << feb1;
  QTest::newRow("long without weekday") << "1 février 2026" << feb1;
  // An OLE date keeps the time as a fraction of the day: 13:45 is 825 of 1440 minutes, about
  // 0.573, and must survive the conversion back.
  QTest::newRow("with time") << "1/2/2026 13:45" << QDateTime(QDate(2026, 2, 1), QTime(13, 45));
  QTest::newRow("with seconds") << "01/02/26 08:05:30" << QDateTime(QDate(2026, 2, 1), QTime(8, 5, 30));
  QTest::newRow("spaces around") << "  1/2/2026 " << feb1;
  QTest::newRow("words") << "bientôt" << QDateTime();
  QTest::newRow("day 32") << "32/01/2026" << QDateTime();
  // Read month first this would be January 13, so the row also checks that day and month are not
  // swapped to rescue a text.
  QTest::newRow("month 13") << "1/13/2026" << QDateTime();
  QTest::newRow("year alone") << "2026" << QDateTime();
  QTest::newRow("bad time") << "1/2/2026 25:00" << QDateTime();
  QTest::newRow("empty") << "" << QDateTime();
}

// The French locale is the default only around the parse. It is restored before the comparisons
// because a failing QCOMPARE returns at once and would leave the later tests running in French.
void CriteriaPagesTest::datesTypedInFrench() {
  QFETCH(QString, text);
  QFETCH(QDateTime, expected);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const double parsed = ParseCriteriaDate(text);
  QLocale::setDefault(QLocale::system());
  // An invalid expected date marks a row that must be refused, which ParseCriteriaDate reports by
  // returning exactly kInvalidOleDate.
  if (!expected.isValid()) {
    QCOMPARE(parsed, kInvalidOleDate);
    return;
  }
  QCOMPARE(DateTimeFromOleDate(parsed), expected);
}

void CriteriaPagesTest::badFieldIsRefusedWithTheFocusOnIt_data() {
  QTest::addColumn<int>("field");  // 0 min size, 1 max size, 2 after, 3 before
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");

  QTest::newRow("empty minimum") << 0 << "" << criteria_text::kEnterInteger;
  // 99999999999 does not fit in 32 bits, whose unsigned limit is 4294967295. It gets the same
  // message as an empty field.
  QTest::newRow("huge maximum") << 1 << "99999999999" << criteria_text::kEnterInteger;
  QTest::newRow("words as a date") << 2 << "bientôt" << criteria_text::kEnterDate;
  QTest::newRow("empty date") << 3 << "" << criteria_text::kEnterDate;
}

// Spoils one field, moves to the other tab and saves. The save must fail with a single message,
// return to the criteria page with the focus on the faulty field, and leave criteria_ as it was.
void CriteriaPagesTest::badFieldIsRefusedWithTheFocusOnIt() {
  QFETCH(int, field);
  QFETCH(QString, text);
  QFETCH(QString, message);

  criteria_.sizeRange.minBytes = 2048;
  MakeSheet(QStringLiteral("Advanced"));
  // edits and boxes are both indexed by the row's field number, so their order must match each
  // other and the numbering given in the data function.
  QLineEdit* edits[] = {Advanced()->MinSize(), Advanced()->MaxSize(), Advanced()->AfterDate(),
                        Advanced()->BeforeDate()};
  QCheckBox* boxes[] = {Advanced()->MinSwitch(), Advanced()->MaxSwitch(), Advanced()->AfterSwitch(),
                        Advanced()->BeforeSwitch()};
  // Ticking the box enables the edit. A disabled widget cannot take the focus, so the hasFocus
  // check below depends on this click.
  QTest::mouseClick(boxes[field], Qt::LeftButton);
  edits[field]->setText(text);
  // Show the options page: the failure brings the faulty page back.
  sheet_->Tabs()->setCurrentIndex(1);
  // Set after the sheet was loaded, so the page still holds the earlier pattern. Saving even that
  // one field before the failure would overwrite this text and be noticed.
  criteria_.namePattern = QStringLiteral("unchanged");

  QVERIFY(!sheet_->SaveAndValidate(true));
  QCOMPARE(prompter_->messages, QStringList{message});
  QCOMPARE(sheet_->Tabs()->currentIndex(), 0);
  QVERIFY(edits[field]->hasFocus());
  // Nothing was stored by the failed exchange.
  QCOMPARE(criteria_.namePattern, QStringLiteral("unchanged"));
  QCOMPARE(quint64(criteria_.sizeRange.minBytes), quint64(2048));
}

// Loads two limits on and two off, so that each edit is checked in both directions: it first
// matches the loaded flag, then one click on its box must invert it.
void CriteriaPagesTest::editsFollowTheirCheckBoxes() {
  criteria_.sizeRange.maxEnabled = 1;
  criteria_.dateRange.beforeEnabled = 1;
  MakeSheet(QStringLiteral("Advanced"));
  CAdvancedSearch* page = Advanced();
  QCheckBox* boxes[] = {page->MinSwitch(), page->MaxSwitch(), page->AfterSwitch(), page->BeforeSwitch()};
  QLineEdit* edits[] = {page->MinSize(), page->MaxSize(), page->AfterDate(), page->BeforeDate()};
  // Same order as boxes and edits; the two true entries are the maximum and the before date
  // switched on above.
  const bool loaded[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(edits[i]->isEnabled(), loaded[i]);
    QTest::mouseClick(boxes[i], Qt::LeftButton);
    QCOMPARE(edits[i]->isEnabled(), !loaded[i]);
  }
}

// Runs the same steps on both pages: loading a text leaves the box alone, typing ticks it,
// emptying the field unticks it.
void CriteriaPagesTest::containingSwitchFollowsTheText() {
  for (const QString& tab : {QStringLiteral("Basic"), QStringLiteral("Advanced")}) {
    criteria_.containingText = QStringLiteral("loaded");
    criteria_.containingEnabled = false;
    MakeSheet(tab);
    CRecentCombo* containing = tab == QLatin1String("Basic") ? Basic()->Containing() : Advanced()->Containing();
    QCheckBox* box = tab == QLatin1String("Basic") ? Basic()->ContainingSwitch() : Advanced()->ContainingSwitch();
    QVERIFY(!box->isChecked());  // loading a text does not tick it
    // The loaded text is removed first so that the field holds just "abc", which the three
    // backspaces below empty completely.
    containing->lineEdit()->clear();
    QTest::keyClicks(containing->lineEdit(), QStringLiteral("abc"));
    QVERIFY(box->isChecked());
    for (int i = 0; i < 3; ++i) QTest::keyClick(containing->lineEdit(), Qt::Key_Backspace);
    QVERIFY(!box->isChecked());
    // Choosing an entry of the list ticks it.
    containing->addItem(QStringLiteral("from the list"));
    // The signal is emitted by hand in place of a click in the popup list, so the popup need not
    // be opened.
    emit containing->activated(0);
    QVERIFY(box->isChecked());
  }
}

// Follows values from Basic to Advanced and back without a save by the test, so switching pages
// must itself carry over what was typed.
void CriteriaPagesTest::expertSwitchKeepsTypedValues() {
  MakeSheet(QStringLiteral("Basic"));
  QCOMPARE(sheet_->Tabs()->tabText(0), QStringLiteral("Basic"));
  QTest::keyClicks(Basic()->FileName()->lineEdit(), QStringLiteral("*.txt"));
  QTest::keyClicks(Basic()->Containing()->lineEdit(), QStringLiteral("needle"));
  Basic()->Subfolders()->setChecked(false);

  QVERIFY(sheet_->SetActiveCriteriaTab(QStringLiteral("Advanced")));
  // The name passed to SetActiveCriteriaTab is an identifier, not the caption: "Advanced" brings
  // in the tab labelled "Avancé".
  QCOMPARE(sheet_->Tabs()->tabText(0), QStringLiteral("Avancé"));
  QCOMPARE(sheet_->Tabs()->tabText(1), QStringLiteral("Options"));
  QCOMPARE(Advanced()->FileName()->currentText(), QStringLiteral("*.txt"));
  QCOMPARE(Advanced()->Containing()->currentText(), QStringLiteral("needle"));
  // Nobody clicked this box: typing "needle" ticked it on the Basic page, and the switch carried
  // the tick over with the text.
  QVERIFY(Advanced()->ContainingSwitch()->isChecked());
  QVERIFY(!Advanced()->Subfolders()->isChecked());

  QTest::keyClicks(Advanced()->FileName()->lineEdit(), QStringLiteral(";*.md"));
  QVERIFY(sheet_->SetActiveCriteriaTab(QStringLiteral("Basic")));
  QCOMPARE(Basic()->FileName()->currentText(), QStringLiteral("*.txt;*.md"));

  // An unknown name makes the switch fail with two messages, and afterwards the sheet refuses to
  // save. This has to stay at the end of the test, since the sheet is not usable for more checks.
  QVERIFY(!sheet_->SetActiveCriteriaTab(QStringLiteral("Expert")));
  QCOMPARE(prompter_->messages, (QStringList{QStringLiteral("Invalid tab passed to setActiveCriteriaTab: Expert"),
                                             QStringLiteral("Ran out of memory when trying to create dialog")}));
  QVERIFY(!sheet_->SaveAndValidate(true));
}

// AutoConvertToDos stands behind a pair of radio buttons: false selects the regular expression
// button, true the DOS one.
void CriteriaPagesTest::optionsAreExchangedAndRemembered() {
  criteria_.AutoConvertToDos = false;
  criteria_.MatchContentsCase = true;
  MakeSheet(QStringLiteral("Basic"));
  COptionsTab* options = sheet_->OptionsPage();
  QVERIFY(options->RegularExpression()->isChecked());
  QVERIFY(!options->DosExpression()->isChecked());
  QVERIFY(options->MatchContentsCase()->isChecked());

  settings::Write(settings::kRememberOptions, true);
  sheet_->Tabs()->setCurrentIndex(1);
  QTest::mouseClick(options->DosExpression(), Qt::LeftButton);
  QTest::mouseClick(options->ExcludeFilename(), Qt::LeftButton);
  QVERIFY(sheet_->SaveAndValidate(true));
  QVERIFY(criteria_.AutoConvertToDos);
  QVERIFY(criteria_.ExcludeFilename);
  QVERIFY(settings::Read(settings::kExcludeFilename));
  // This option was only loaded, never clicked, so remembering writes the unchanged options too.
  QVERIFY(settings::Read(settings::kMatchContentsCase));

  // With RememberOptions off nothing is written.
  settings::Write(settings::kRememberOptions, false);
  // The second click unticks the box. The criteria then say false while the stored setting still
  // says true, and that difference shows the save left the settings alone.
  QTest::mouseClick(options->ExcludeFilename(), Qt::LeftButton);
  QVERIFY(sheet_->SaveAndValidate(true));
  QVERIFY(!criteria_.ExcludeFilename);
  // Remembering is switched back on because the settings are shared with the tests that follow.
  settings::Write(settings::kRememberOptions, true);
  QVERIFY(settings::Read(settings::kExcludeFilename));
}

// One chosen folder replaces the whole list, and criteria_ changes at once, without
// SaveAndValidate.
void CriteriaPagesTest::folderBrowserReplacesTheLookInFolders() {
  QTemporaryDir chosen;
  prompter_->folder = chosen.path();
  for (const QString& tab : {QStringLiteral("Basic"), QStringLiteral("Advanced")}) {
    criteria_.SetLookIn(QStringLiteral("/usr/;/tmp/"));
    MakeSheet(tab);
    QPushButton* browse = tab == QLatin1String("Basic") ? Basic()->BrowseButton() : Advanced()->BrowseButton();
    CRecentCombo* lookIn = tab == QLatin1String("Basic") ? Basic()->LookIn() : Advanced()->LookIn();
    QCOMPARE(lookIn->currentText(), QStringLiteral("/usr/;/tmp/"));
    // The prompter is shared by both passes and keeps adding to this list, so it is emptied to
    // leave only this click's entry.
    prompter_->folderStarts.clear();
    QTest::mouseClick(browse, Qt::LeftButton);
    // The browser opens on the first of the two folders, with its trailing slash removed; the
    // chosen folder gets one added when it is stored.
    QCOMPARE(prompter_->folderStarts, QStringList{QStringLiteral("/usr")});
    QCOMPARE(criteria_.LookInList, QStringList{chosen.path() + QLatin1Char('/')});
    QCOMPARE(lookIn->currentText(), chosen.path() + QLatin1Char('/'));
  }
  // Cancelling the browser changes nothing.
  prompter_->folder.clear();
  // An empty folder is the prompter's way of answering that the browser was cancelled.
  QTest::mouseClick(Advanced()->BrowseButton(), Qt::LeftButton);
  QCOMPARE(criteria_.LookInList, QStringList{chosen.path() + QLatin1Char('/')});
}

void CriteriaPagesTest::multipleFolders_data() {
  QTest::addColumn<QString>("lines");
  QTest::addColumn<QStringList>("expected");

  // Four lines give two folders. "/tmp/a" gains a slash and stays; "/TMP/A" repeats it but for
  // case; "/usr/" is new; "/tmp/a/" repeats the first once slashes are added. The first spelling
  // wins, and both kinds of line ending are accepted.
  QTest::newRow("repeats ignoring case") << "/tmp/a\r\n/TMP/A\n/usr/\n/tmp/a/" << QStringList{"/tmp/a/", "/usr/"};
  // A list without any folder falls back to the default one, so the search always has somewhere to
  // look.
  QTest::newRow("no lines") << "" << QStringList{DefaultFolder()};
  QTest::newRow("blank lines only") << "\n  \n" << QStringList{DefaultFolder()};
}

void CriteriaPagesTest::multipleFolders() {
  QFETCH(QString, lines);
  QFETCH(QStringList, expected);

  criteria_.SetLookIn(QStringLiteral("/srv/;/opt/"));
  MakeSheet(QStringLiteral("Advanced"));
  // The text and the hook must be in place before the click, because the dialog opens, is filled
  // and closes while the click is being handled.
  g_typedLines = lines;
  prompter_->onDialog = TypeLinesAndAccept;
  QTest::mouseClick(Advanced()->MultipleButton(), Qt::LeftButton);
  // The dialog opened with the current folders, one per line.
  QCOMPARE(g_opened, (QStringList{"/srv/\n/opt/", "/srv/", "Dossiers multiples"}));
  QCOMPARE(criteria_.LookInList, expected);
  QCOMPARE(Advanced()->LookIn()->currentText(), expected.join(QLatin1Char(';')));
}

// Drives the dialog directly, without a sheet. Added text is trimmed and goes on a line of its
// own, and a text of blanks adds nothing.
void CriteriaPagesTest::multipleFoldersAddsTheRecentText() {
  CMultipleFoldersDlg dialog(*prompter_, QStringList{QStringLiteral("/srv/")});
  dialog.show();
  dialog.Recent()->setEditText(QStringLiteral("  /var/log/  "));
  QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
  dialog.Recent()->setEditText(QStringLiteral("   "));
  QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
  QCOMPARE(dialog.Lines()->toPlainText(), QStringLiteral("/srv/\n/var/log/"));

  QTemporaryDir chosen;
  prompter_->folder = chosen.path();
  QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
  // The browser starts from the folder added last, not from "/srv/" at the top. The chosen path is
  // then appended as it is, without a trailing slash.
  QCOMPARE(prompter_->folderStarts, QStringList{QStringLiteral("/var/log")});
  QCOMPARE(dialog.Lines()->toPlainText(), QStringLiteral("/srv/\n/var/log/\n") + chosen.path());

  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// The opening size is also the minimum. Growing by 100 by 60 shows what each control is tied to:
// the lines take up both, the recent list only widens, OK moves right, and the status bar moves
// down and widens.
void CriteriaPagesTest::multipleFoldersResizes() {
  CMultipleFoldersDlg dialog(*prompter_, QStringList{});
  dialog.show();
  const QSize initial = dialog.size();
  const QRect lines = dialog.Lines()->geometry(), ok = dialog.OkButton()->geometry();
  const QRect recent = dialog.Recent()->geometry(), bar = dialog.StatusBar()->geometry();
  QVERIFY(dialog.StatusBar()->isSizeGripEnabled());
  QCOMPARE(dialog.minimumSize(), initial);

  dialog.resize(initial + QSize(100, 60));
  QCOMPARE(dialog.Lines()->geometry(), lines.adjusted(0, 0, 100, 60));
  QCOMPARE(dialog.OkButton()->geometry(), ok.translated(100, 0));
  QCOMPARE(dialog.Recent()->geometry(), recent.adjusted(0, 0, 100, 0));
  QCOMPARE(dialog.StatusBar()->geometry(), bar.translated(0, 60).adjusted(0, 0, 100, 0));
  // Nothing overlaps the status bar at the template size.
  QVERIFY(lines.bottom() < bar.top());
  QVERIFY(dialog.CancelButton()->geometry().bottom() < bar.top());
}

// With DOS patterns for names and plain text for contents, neither wizard has an expression to
// build, so each button gives its own message instead, in the order clicked.
void CriteriaPagesTest::wizardButtonsNeedRegularExpressions() {
  criteria_.AutoConvertToDos = true;
  criteria_.TreatContentsAsRegExp = false;
  MakeSheet(QStringLiteral("Advanced"));
  QTest::mouseClick(Advanced()->FileNameWizard(), Qt::LeftButton);
  QTest::mouseClick(Advanced()->ContainingWizard(), Qt::LeftButton);
  QCOMPARE(prompter_->messages, (QStringList{criteria_text::kRegexForNames, criteria_text::kRegexForContents}));
  QVERIFY(prompter_->messages.first().startsWith(QStringLiteral("Vous devez définir les Fichiers")));
}

// The Basic page's "&Assistant..." runs the search wizard through the
// prompter: cancelled, nothing changes; finished, the page shows the
// wizard's criteria and, with "start automatically" ticked, the form is
// asked to start.
void CriteriaPagesTest::basicWizardRunsThroughThePrompter() {
  criteria_.namePattern = QStringLiteral("*.txt");
  MakeSheet(QStringLiteral("Basic"));
  // The spy is connected before the first run, so the zero below really covers the cancelled
  // wizard.
  QSignalSpy starts(sheet_.get(), &CSearchOptions::StartRequested);
  QTest::mouseClick(Basic()->WizardButton(), Qt::LeftButton);
  QCOMPARE(prompter_->dialogTitles, QStringList{QStringLiteral("SearchWiz")});
  QCOMPARE(Basic()->FileName()->Text(), QStringLiteral("*.txt"));
  QCOMPARE(starts.count(), 0);

  prompter_->onDialog = [](QDialog& dialog) {
    auto* wizard = qobject_cast<CSearchWiz*>(&dialog);
    // The cast makes both returns of the lambda an int. Without it one would be a DialogCode and
    // the deduced return types would conflict.
    if (!wizard) return int(QDialog::Rejected);
    // Showing a QWizard starts it on its first page; next() needs that current page to move on
    // from.
    wizard->show();
    wizard->filenamePage()->nameBox()->setEditText(QStringLiteral("*.md"));
    wizard->next();
    wizard->next();
    wizard->button(QWizard::FinishButton)->click();
    return wizard->result();
  };
  QTest::mouseClick(Basic()->WizardButton(), Qt::LeftButton);
  QCOMPARE(prompter_->dialogTitles.size(), 2);
  QCOMPARE(Basic()->FileName()->Text(), QStringLiteral("*.md"));
  QCOMPARE(criteria_.namePattern, QStringLiteral("*.md"));
  // The hook never touches the "start automatically" box, so this count also depends on that box
  // being ticked when the wizard opens.
  QCOMPARE(starts.count(), 1);
}

void CriteriaPagesTest::tooltipsAndAccessibleNames() {
  MakeSheet(QStringLiteral("Advanced"));
  QCOMPARE(Advanced()->BrowseButton()->toolTip(), QStringLiteral("Parcourir un seul dossier"));
  QCOMPARE(Advanced()->MultipleButton()->toolTip(), QStringLiteral("Parcourir plusieurs dossiers"));
  // Each field is labelled by its label (the relation assistive technology
  // reads) and carries the label's text as its name.
  auto labelOf = [](QWidget* widget) {
    // Asks which interfaces label the widget and takes the first one's name. A missing relation
    // gives an empty string, so the comparison fails with a readable message instead of a crash.
    const auto relations = QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label);
    return relations.isEmpty() ? QString() : relations.first().first->text(QAccessible::Name);
  };
  QCOMPARE(labelOf(Advanced()->FileName()), QStringLiteral("Fichier :"));
  QCOMPARE(labelOf(Advanced()->LookIn()), QStringLiteral("Dans :"));
  QCOMPARE(Advanced()->LookIn()->accessibleName(), QStringLiteral("Dans :"));
  QCOMPARE(QAccessible::queryAccessibleInterface(Advanced()->MinSize())->text(QAccessible::Name),
           QStringLiteral("Taille (ko) plus de"));

  // Every field can be reached with Tab, in template order.
  QWidget* first = Advanced()->FileName()->lineEdit();
  first->setFocus();
  QStringList order;
  for (int i = 0; i < 8; ++i) {
    QWidget* focused = QApplication::focusWidget();
    // In an editable combo the focus sits on the inner line edit, which has no control number of
    // its own. When the focused widget is not a direct child of the page, its parent is the
    // control to report.
    order.append(QString::number(ControlId(focused->parentWidget() == Advanced() ? focused : focused->parentWidget())));
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  QCOMPARE(order.join(QLatin1Char(',')), QStringLiteral("1011,1066,1030,1058,1049,1057,1024,1029"));
}

// Only the width changes. The file name field grows, the browse button moves, the check box stays,
// and going back to the natural size must restore the template positions exactly.
void CriteriaPagesTest::pagesStretchWithTheSheet() {
  MakeSheet(QStringLiteral("Basic"));
  const QRect fileName = Basic()->FileName()->geometry(), browse = Basic()->BrowseButton()->geometry();
  const QRect subfolders = Basic()->Subfolders()->geometry();
  const QSize natural = sheet_->size();
  sheet_->resize(natural + QSize(120, 0));
  QCOMPARE(Basic()->FileName()->geometry(), fileName.adjusted(0, 0, 120, 0));
  QCOMPARE(Basic()->BrowseButton()->geometry(), browse.translated(120, 0));
  QCOMPARE(Basic()->Subfolders()->geometry(), subfolders);

  // The options page, shown later, gets the same room.
  sheet_->Tabs()->setCurrentIndex(1);
  QCOMPARE(sheet_->OptionsPage()->width(), Basic()->width());
  // A page switched in while the sheet is wide lays out at once.
  QVERIFY(sheet_->SetActiveCriteriaTab(QStringLiteral("Advanced")));
  const DialogUnits units(Advanced()->font());
  // It was laid out when it came in: its browse button keeps its distance
  // to the right edge.
  const QRect multiple = Advanced()->MultipleButton()->geometry();
  // QRect::right() is the last pixel inside, hence the + 1. The button spans template units 189 to
  // 205, so its gap to the edge must equal the natural width less 205 units, however wide the page
  // is.
  QCOMPARE(Advanced()->width() - (multiple.right() + 1), Advanced()->sizeHint().width() - units.X(205));
  sheet_->resize(natural);
  QCOMPARE(Advanced()->MultipleButton()->geometry(), units.Rect(189, 34, 16, 14));
}

namespace {

// The visible controls of a window built from a template, except the frames
// drawn behind other controls.
QList<QWidget*> TemplateControls(QWidget* window) {
  QList<QWidget*> controls;
  // Direct children only: a combo's inner line edit lies within the combo and would otherwise be
  // reported as an overlap.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isHidden() || qobject_cast<QGroupBox*>(child)) continue;
    controls.append(child);
  }
  return controls;
}

// Texts that do not fit their control, and controls that overlap.
QStringList LayoutFaults(QWidget* window) {
  // Returns a readable line for each fault, and an empty list when the layout is good, so one run
  // reports all faults together.
  QStringList faults;
  const QList<QWidget*> controls = TemplateControls(window);
  for (QWidget* control : controls) {
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap()) text = label->text();
    if (auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap()) {
      // Wrapped text is judged by the height it needs at the label's actual width; the single-line
      // width check further down would not apply to it.
      if (label->heightForWidth(label->width()) > label->height())
        faults.append(QStringLiteral("clipped: ") + label->text());
      continue;
    }
    auto* push = qobject_cast<QPushButton*>(control);
    // A push button's size hint includes its frame and padding, so for those the text itself is
    // measured.
    const int needed = push ? PushButtonTextWidth(push) : control->sizeHint().width();
    // One pixel is allowed for rounding: in a control 80 wide, a text needing 81 passes and 82 is
    // reported.
    if (!text.isEmpty() && needed > control->width() + 1) {
      faults.append(QStringLiteral("clipped: %1 (%2 > %3)").arg(text).arg(needed).arg(control->width()));
    }
    // right() and bottom() are inclusive, so in a window 200 wide the last column is 199 and a
    // control whose right() is 200 already sticks out.
    if (control->geometry().right() >= window->width() || control->geometry().bottom() >= window->height()) {
      faults.append(QStringLiteral("outside: ") + QString::number(ControlId(control)) + text);
    }
  }
  for (int i = 0; i < controls.size(); ++i) {
    // Starting at i + 1 compares each pair once and no control with itself. Controls that merely
    // touch, such as columns 0 to 49 and 50 to 99, do not intersect.
    for (int j = i + 1; j < controls.size(); ++j) {
      if (controls[i]->geometry().intersects(controls[j]->geometry())) {
        faults.append(QStringLiteral("overlap: %1 / %2")
                          .arg(controls[i]->objectName().isEmpty()
                                   ? QString::number(ControlId(controls[i])) + controls[i]->metaObject()->className()
                                   : controls[i]->objectName(),
                               QString::number(ControlId(controls[j])) + controls[j]->metaObject()->className()));
      }
    }
  }
  return faults;
}

}  // namespace

// Measures both criteria pages, the options page under each of them and the folders dialog, all
// shown first so that their controls have their real geometry.
void CriteriaPagesTest::nothingClippedNorOverlapping() {
  for (const QString& tab : {QStringLiteral("Basic"), QStringLiteral("Advanced")}) {
    MakeSheet(tab);
    const QStringList criteriaFaults = LayoutFaults(sheet_->CriteriaPage());
    QVERIFY2(criteriaFaults.isEmpty(), qPrintable(criteriaFaults.join(QStringLiteral("; "))));
    sheet_->Tabs()->setCurrentIndex(1);
    const QStringList optionFaults = LayoutFaults(sheet_->OptionsPage());
    QVERIFY2(optionFaults.isEmpty(), qPrintable(optionFaults.join(QStringLiteral("; "))));
  }
  CMultipleFoldersDlg dialog(*prompter_, QStringList{});
  dialog.show();
  const QStringList dialogFaults = LayoutFaults(&dialog);
  QVERIFY2(dialogFaults.isEmpty(), qPrintable(dialogFaults.join(QStringLiteral("; "))));
}

// The .moc file is included after this because the Q_OBJECT class is defined in a source file, not
// a header, and its generated code needs the full definition above.
WINDOW_TEST_MAIN(CriteriaPagesTest)
#include "criteria_pages_test.moc"
