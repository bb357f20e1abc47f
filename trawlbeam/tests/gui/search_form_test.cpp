// The criteria form in a real document: its template layout and how it
// grows, starting and stopping real searches with the buttons, Enter and
// Esc, and the search messages it shows.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "criteria/advanced_page.h"
#include "criteria/criteria_combo.h"
#include "criteria/criteria_file.h"
#include "criteria/criteria_messages.h"
#include "criteria/criteria_sheet.h"
#include "gui_sandbox.h"
#include "layout/layout_dialog_units.h"
#include "layout/layout_geometry.h"
#include "report/message_sink.h"
#include "document/quorvel_doc.h"
#include "document/quorvel_view.h"
#include "app/search_animation.h"
#include "criteria/search_for_view.h"
#include "store/settings_store.h"
#include "window_test_main.h"

// Another view of the document, recording what reaches it.
class SpyView : public CQuorvelView {
 public:
  // Keeps only the message's kind. The StatusMessage pointer is not stored, so nothing here
  // depends on how long it lives.
  void OnViewMessage(ViewMessage message, StatusMessage*) override { messages.push_back(message); }
  // There is nothing to show: this view exists only to be registered with the document.
  QWidget* Widget() override { return nullptr; }
  int Count(ViewMessage message) const { return int(std::count(messages.begin(), messages.end(), message)); }
  std::vector<ViewMessage> messages;
};

// Each test calls MakeForm() to get a fresh document, form and prompter, with the spy registered
// as a second view. It then works the controls with key and mouse events and checks the document,
// the spy's messages and the collected status texts. The folder tree is built once and shared, so
// no test may change it.
class SearchFormTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void templateLayoutAndGrowth();
  void enterStartsAndEscStops();
  void badFieldStopsTheStart();
  void searchMessages();
  void expertSwitchIsRemembered();
  void fieldsAreStoredBeforeSaving();

 private:
  void MakeForm();

  QTemporaryDir settingsDir_;
  QTemporaryDir tree_;
  // The document is given the spy's address and a reference to the prompter, and the form a
  // reference to the document. This is why cleanup() takes them down in a fixed order.
  std::unique_ptr<CQuorvelDoc> doc_;
  std::unique_ptr<CSearchForView> form_;
  SpyView spy_;
  std::unique_ptr<RecordingPrompter> prompter_;
  QStringList statusTexts_;
};

void SearchFormTest::initTestCase() {
  QVERIFY(settingsDir_.isValid());
  PointSettingsAt(settingsDir_.path());
  // A real tree: enough files with the word for a search to take a moment.
  QVERIFY(tree_.isValid());
  // 20 folders of 50 files make 1000 files. The odd numbered ones hold the word, 25 in each
  // folder, which gives the 500 results expected by enterStartsAndEscStops().
  for (int folder = 0; folder < 20; ++folder) {
    const QString path = tree_.path() + QStringLiteral("/d%1").arg(folder);
    QVERIFY(QDir().mkpath(path));
    for (int i = 0; i < 50; ++i) {
      QFile file(path + QStringLiteral("/f%1.txt").arg(i));
      QVERIFY(file.open(QIODevice::WriteOnly));
      // The word comes after 200 other lines, 1000 bytes, so a matching file has to be read to its
      // end.
      file.write(QByteArray("line\n").repeated(200) + (i % 2 ? "needle\n" : "hay\n"));
    }
  }
}

void SearchFormTest::init() {
  statusTexts_.clear();
  spy_.messages.clear();
  prompter_ = std::make_unique<RecordingPrompter>();
  // The switch is kept in the settings from one test to the next, and expertSwitchIsRemembered()
  // turns it off. Setting it here makes each form open on the advanced page, which the casts to
  // CAdvancedSearch rely on.
  settings::Write(settings::kExpertUser, true);
}

void SearchFormTest::cleanup() {
  // The spy outlives the document, so it is taken off the list while the document still exists.
  // The form goes before the document it refers to, and the document before its prompter. The
  // check covers a test that ended before a document was made.
  if (doc_) doc_->RemoveView(&spy_);
  form_.reset();
  doc_.reset();
  prompter_.reset();
}

// The criteria are filled in before the form is built, so that it opens showing them. The status
// texts are connected before that too, so that none sent by the form is missed.
void SearchFormTest::MakeForm() {
  doc_ = std::make_unique<CQuorvelDoc>(*prompter_);
  doc_->Edited().SetLookIn(tree_.path());
  doc_->Edited().namePattern = QStringLiteral("*.txt");
  connect(doc_.get(), &CQuorvelDoc::StatusTextRequested, this,
          [this](const QString& text) { statusTexts_.append(text); });
  form_ = std::make_unique<CSearchForView>(*doc_);
  doc_->AddView(&spy_);
  form_->show();
  // Key events and focus checks need an active window; hasFocus() is false for a widget in an
  // inactive one.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void SearchFormTest::templateLayoutAndGrowth() {
  MakeForm();
  // Dialog units are scaled by the form's font, so the expected pixel positions follow the font of
  // the machine and are not fixed numbers.
  const DialogUnits units(form_->font());
  QCOMPARE(form_->sizeHint(), units.Size(286, 106));
  QCOMPARE(form_->size(), units.Size(286, 106));
  struct Control {
    QWidget* widget;
    QRect dialogUnits;
  };
  // The controls to the right of the sheet, with their places in dialog units. The same table
  // serves for the template size, the doubled size and the way back.
  const Control moving[] = {{form_->ExpertBox(), {230, 3, 55, 10}},   {form_->StartButton(), {230, 16, 50, 14}},
                            {form_->StopButton(), {230, 32, 50, 14}}, {form_->ProgressText(), {225, 49, 56, 21}},
                            {form_->ProgressBar(), {230, 72, 52, 6}}, {form_->Animation(), {230, 80, 50, 25}}};
  for (const Control& control : moving) {
    const QRect& r = control.dialogUnits;
    QCOMPARE(control.widget->geometry(), units.Rect(r.x(), r.y(), r.width(), r.height()));
  }
  const QRect sheet = units.Rect(0, 0, 225, 106);
  QCOMPARE(form_->Sheet()->geometry(), sheet);
  QCOMPARE(form_->Sheet()->Tabs()->geometry(), QRect(QPoint(0, 0), sheet.size()));

  // Twice the template: every "X" control moves by the whole width change,
  // the sheet (and with it the tab control and the page) grows by it.
  const int delta = form_->width();
  form_->resize(2 * form_->size());
  for (const Control& control : moving) {
    const QRect& r = control.dialogUnits;
    QCOMPARE(control.widget->geometry(), units.Rect(r.x(), r.y(), r.width(), r.height()).translated(delta, 0));
  }
  QCOMPARE(form_->Sheet()->geometry(), sheet.adjusted(0, 0, delta, 0));
  QCOMPARE(form_->Sheet()->Tabs()->width(), sheet.width() + delta);
  auto* page = qobject_cast<CAdvancedSearch*>(form_->Sheet()->CriteriaPage());
  QVERIFY(page);
  const QRect fileName = page->FileName()->geometry();
  // The file name field must take more than half of the added width. With a change of 600 pixels,
  // for example, it has to be over 300 pixels wider than 79 units.
  QVERIFY(fileName.width() > units.X(79) + delta / 2);

  // Back to the template size: everything returns to its place.
  form_->resize(units.Size(286, 106));
  for (const Control& control : moving) {
    const QRect& r = control.dialogUnits;
    QCOMPARE(control.widget->geometry(), units.Rect(r.x(), r.y(), r.width(), r.height()));
  }
  // Going back checks that places are worked out from the template and do not drift as resizes add
  // up.
  QCOMPARE(form_->Sheet()->geometry(), sheet);
}

void SearchFormTest::enterStartsAndEscStops() {
  MakeForm();
  auto* page = qobject_cast<CAdvancedSearch*>(form_->Sheet()->CriteriaPage());
  // Typing goes into the field, not into the criteria, so the checks further down show that
  // starting a search stores the fields first.
  page->Containing()->lineEdit()->setFocus();
  QTest::keyClicks(page->Containing()->lineEdit(), QStringLiteral("needle"));
  QTest::keyClick(page->Containing()->lineEdit(), Qt::Key_Return);
  // Checked without waiting: the search must be running by the time the key press has been
  // handled. The 1000 files keep it from ending before the checks that follow.
  QVERIFY(doc_->IsSearching());
  QCOMPARE(spy_.Count(WM_SEARCH_STARTING), 1);
  QVERIFY(!form_->StartButton()->isEnabled());
  QVERIFY(form_->StopButton()->isEnabled());
  QVERIFY(form_->Animation()->isVisible());
  QVERIFY(form_->Animation()->IsPlaying());
  QCOMPARE(doc_->Edited().containingText, QStringLiteral("needle"));
  // Nobody clicked the switch for this field; typing the text was enough to turn it on.
  QVERIFY(doc_->Edited().containingEnabled);

  // Enter during the search does nothing.
  QTest::keyClick(page->FileName()->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(spy_.Count(WM_SEARCH_STARTING), 1);

  QTest::keyClick(page->FileName()->lineEdit(), Qt::Key_Escape);
  QVERIFY(!doc_->IsSearching());
  // The document stops at once, but the form may need more events before it offers the start
  // button again, hence the wait.
  QTRY_VERIFY(form_->StartButton()->isEnabled());
  QVERIFY(!form_->StopButton()->isEnabled());
  QVERIFY(!form_->Animation()->isVisible());
  QVERIFY(!form_->Animation()->IsPlaying());
  QVERIFY(!form_->ProgressBar()->isVisible());
  QVERIFY(!statusTexts_.isEmpty());
  // How many files were found before Esc depends on timing, so only the end of the text is
  // compared.
  QVERIFY(statusTexts_.last().endsWith(QStringLiteral(" fichiers trouvés")));

  // Started again with the button, the search runs to its end and finds the
  // 500 files that hold the word.
  QTest::mouseClick(form_->StartButton(), Qt::LeftButton);
  QCOMPARE(spy_.Count(WM_SEARCH_STARTING), 2);
  // The count runs over both searches. This relies on the stopped one not having sent the message;
  // otherwise the count would be 1 at once and the wait would end too early.
  QTRY_VERIFY_WITH_TIMEOUT(spy_.Count(WM_SEARCH_FINISHED) == 1, 20000);
  QTest::mouseClick(form_->StopButton(), Qt::LeftButton);
  QTRY_VERIFY(form_->StartButton()->isEnabled());
  QCOMPARE(statusTexts_.last(), QStringLiteral("500 fichiers trouvés"));
}

void SearchFormTest::badFieldStopsTheStart() {
  MakeForm();
  auto* page = qobject_cast<CAdvancedSearch*>(form_->Sheet()->CriteriaPage());
  // A disabled field that cannot be read puts the focus on its switch.
  page->MinSize()->clear();
  QTest::keyClick(page->FileName()->lineEdit(), Qt::Key_Return);
  // The field is off at this point and could not take the focus, so the focus goes to the switch
  // that turns it on.
  QVERIFY(page->MinSwitch()->hasFocus());
  // Space turns the switch on. The next attempt fails on the same empty field, but this time the
  // field itself can take the focus.
  QTest::keyClick(page->MinSwitch(), Qt::Key_Space);
  QTest::keyClick(page->FileName()->lineEdit(), Qt::Key_Return);
  QVERIFY(!doc_->IsSearching());
  QCOMPARE(spy_.Count(WM_SEARCH_STARTING), 0);
  // One message for each of the two attempts.
  QCOMPARE(prompter_->messages, (QStringList{criteria_text::kEnterInteger, criteria_text::kEnterInteger}));
  QVERIFY(page->MinSize()->hasFocus());
}

// Hands the messages to the form directly, without a search, so that each step can be checked with
// fixed values and no waiting.
void SearchFormTest::searchMessages() {
  MakeForm();
  form_->OnViewMessage(WM_SEARCH_STARTING, nullptr);
  QVERIFY(!form_->ProgressBar()->isVisible());  // only from the first progress on
  StatusMessage progress(10, QStringLiteral("3Mo sur 7Mo"));
  form_->OnViewMessage(WM_SEARCH_PROGRESS, &progress);
  QVERIFY(form_->ProgressBar()->isVisible());
  QCOMPARE(form_->ProgressBar()->value(), 10);
  QCOMPARE(form_->ProgressBar()->maximum(), 50);
  QCOMPARE(form_->ProgressText()->text(), QStringLiteral("3Mo sur 7Mo"));
  StatusMessage status(0, QStringLiteral("Phase 2 recherche /tmp/"));
  form_->OnViewMessage(WM_SEARCH_STATUS, &status);
  QCOMPARE(statusTexts_, QStringList{QStringLiteral("Phase 2 recherche /tmp/")});
  form_->OnViewMessage(WM_SEARCH_CLOSED, nullptr);
  // No search ran, so the document holds no results and the closing text counts 0.
  QCOMPARE(statusTexts_.last(), QStringLiteral("0 fichiers trouvés"));
  QVERIFY(form_->ProgressText()->text().isEmpty());
  QVERIFY(!form_->ProgressBar()->isVisible());
  QVERIFY(form_->StartButton()->isEnabled());
}

void SearchFormTest::expertSwitchIsRemembered() {
  MakeForm();
  QVERIFY(form_->ExpertBox()->isChecked());
  QCOMPARE(form_->Sheet()->Tabs()->tabText(0), QStringLiteral("Avancé"));
  QTest::mouseClick(form_->ExpertBox(), Qt::LeftButton);
  QCOMPARE(form_->Sheet()->Tabs()->tabText(0), QStringLiteral("Basic"));
  // Stored at the click itself, not when the form closes.
  QVERIFY(!settings::Read(settings::kExpertUser));
  // A new search window opens on the page chosen last.
  form_.reset();
  form_ = std::make_unique<CSearchForView>(*doc_);
  QVERIFY(!form_->ExpertBox()->isChecked());
  QCOMPARE(form_->Sheet()->Tabs()->tabText(0), QStringLiteral("Basic"));
}

void SearchFormTest::fieldsAreStoredBeforeSaving() {
  MakeForm();
  auto* page = qobject_cast<CAdvancedSearch*>(form_->Sheet()->CriteriaPage());
  // Changes only the widget. The criteria still hold "*.txt" from MakeForm(), so reading "*.cpp"
  // back from the file shows that saving first collects the fields from the form.
  page->FileName()->setEditText(QStringLiteral("*.cpp"));
  QTemporaryDir dir;
  QString error;
  QVERIFY(doc_->SaveDocument(dir.path() + QStringLiteral("/a.srf"), &error));
  SearchCriteria read;
  QVERIFY(LoadCriteriaFile(dir.path() + QStringLiteral("/a.srf"), read));
  QCOMPARE(read.namePattern, QStringLiteral("*.cpp"));
}

WINDOW_TEST_MAIN(SearchFormTest)
#include "search_form_test.moc"
