// What assistive technology reads of a search window, through QAccessible:
// every control a user works with has a name, no two buttons of a window
// share one, and the status line's text is a label's name, announced when
// it changes; the progress text is one too.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QApplication>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>

#include <functional>

#include "app/child_frame.h"
#include "cli/command_line_info.h"
#include "criteria/criteria_sheet.h"
#include "gui_sandbox.h"
#include "app/main_frame.h"
#include "dialogs/multiple_folders_dlg.h"
#include "document/quorvel_doc.h"
#include "document/quorvel_view.h"
#include "criteria/search_for_view.h"
#include "wizards/search_wizard.h"
#include "window_test_main.h"

namespace {

bool IsControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree: return true;
    default: return false;
  }
}

QString Describe(QAccessibleInterface* node) {
  QObject* object = node->object();
  return QStringLiteral("%1 %2 '%3'")
      .arg(int(node->role()))
      .arg(object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(':') + object->objectName()
                  : QString())
      .arg(node->text(QAccessible::Name));
}

// The visible controls below root, depth first; lists and tables are not
// entered (their cells are named by their texts).
QList<QAccessibleInterface*> Controls(QWidget* root) {
  QList<QAccessibleInterface*> found;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (!node || node->state().invisible) return;
    if (IsControl(node->role())) found.append(node);
    if (node->role() == QAccessible::Table || node->role() == QAccessible::List || node->role() == QAccessible::Tree)
      return;
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  walk(QAccessible::queryAccessibleInterface(root));
  return found;
}

QStringList Unnamed(QWidget* root) {
  QStringList unnamed;
  for (QAccessibleInterface* node : Controls(root))
    if (node->text(QAccessible::Name).trimmed().isEmpty()) unnamed.append(Describe(node));
  return unnamed;
}

QStringList SharedButtonNames(QWidget* root) {
  QStringList names;
  QStringList shared;
  for (QAccessibleInterface* node : Controls(root)) {
    if (node->role() != QAccessible::PushButton) continue;
    const QString name = node->text(QAccessible::Name);
    if (names.contains(name) && !shared.contains(name)) shared.append(name);
    names.append(name);
  }
  return shared;
}

#define ExpectNone(list)                                     \
  do {                                                       \
    const QStringList found = (list);                        \
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; "))); \
  } while (false)

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> settingsDir_;

 private slots:
  void init() {
    settingsDir_ = std::make_unique<QTemporaryDir>();
    PointSettingsAt(settingsDir_->path());
  }

  void searchWindowControlsAreNamed_data() {
    QTest::addColumn<bool>("expert");
    QTest::newRow("Basic") << false;
    QTest::newRow("Avancé") << true;
  }

  void searchWindowControlsAreNamed() {
    QFETCH(bool, expert);
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    frame.resize(1000, 700);
    frame.show();
    CChildFrame* search = frame.NewSearch();
    auto* form = static_cast<CSearchForView*>(search->CriteriaPane()->Widget());
    if (form->ExpertBox()->isChecked() != expert) QTest::mouseClick(form->ExpertBox(), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    ExpectNone(Unnamed(search));
    ExpectNone(SharedButtonNames(search));
  }

  void dialogControlsAreNamed() {
    RecordingPrompter prompter;
    CMultipleFoldersDlg folders(prompter, {QStringLiteral("/tmp")});
    folders.show();
    QVERIFY(QTest::qWaitForWindowExposed(&folders));
    ExpectNone(Unnamed(&folders));
    ExpectNone(SharedButtonNames(&folders));

    SearchWizardState state;
    state.criteria.LookInList = QStringList{QStringLiteral("/tmp")};
    CSearchWiz wizard(prompter, nullptr, state);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    for (int page = 0; page < 3; ++page) {
      ExpectNone(Unnamed(wizard.currentPage()));
      wizard.next();
    }
  }

  // The status line is a label whose name is its text; a change is
  // announced.
  void statusLineIsReadAndAnnounced() {
    RecordingPrompter prompter;
    CMainFrame frame(prompter);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QLabel* message = nullptr;
    for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
      if (label->text() == frame.MessageText()) message = label;
    QVERIFY(message);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(message);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Prêt"));
    // A label without a name of its own announces each new text as a name
    // change (Qt does, while a screen reader listens).
    QVERIFY(message->accessibleName().isEmpty());
    frame.SetMessageText(QStringLiteral("3 fichiers trouvés"));
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("3 fichiers trouvés"));
    // A command's prompt is read the same way while it shows.
    QStatusTipEvent tip(QStringLiteral("Lance la rechercher"));
    QApplication::sendEvent(&frame, &tip);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Lance la rechercher"));
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(&frame, &none);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("3 fichiers trouvés"));
    QCOMPARE(frame.MessageText(), QStringLiteral("3 fichiers trouvés"));

    // The progress text of the criteria form reads the same way.
    auto* form = static_cast<CSearchForView*>(frame.NewSearch()->CriteriaPane()->Widget());
    QVERIFY(form->ProgressText()->accessibleName().isEmpty());
    form->ProgressText()->setText(QStringLiteral("3Mo sur 12Mo"));
    QCOMPARE(QAccessible::queryAccessibleInterface(form->ProgressText())->text(QAccessible::Name),
             QStringLiteral("3Mo sur 12Mo"));
  }
};

WINDOW_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
