// The panel with real clicks on the offscreen platform, against a desktop
// that only records requests.
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "frm_main.h"
#include "recording_platform.h"
#include "window_test_main.h"

using namespace dimlatch;

// Drives the real window with mouse clicks and triggered menu actions, and checks what arrives at
// the recorders behind it. A control's request passes from FrmMain through LockActions to
// RecordingPlatform, while message boxes end up in RecordingMessages. Qt Test calls init and
// cleanup around each test function and each data row, so recorded calls never leak from one case
// into the next. Work that finishes later in the event loop is awaited with the QTRY macros.
class FrmMainTest : public QObject {
  Q_OBJECT

  // The window's controls by object name, as assistive tools find them.
  QPushButton* Button(const char* name) const { return window_->findChild<QPushButton*>(QLatin1String(name)); }
  QMenu* Menu(const char* name) const { return window_->findChild<QMenu*>(QLatin1String(name)); }

 private slots:
  void init() {
    platform_ = std::make_unique<RecordingPlatform>();
    // Built from the inside out, because LockActions keeps a reference to the platform and the
    // window is handed the actions and messages.
    actions_ = std::make_unique<LockActions>(*platform_);
    messages_ = std::make_unique<RecordingMessages>();
    window_ = std::make_unique<FrmMain>(*actions_, *messages_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() {
    // Taken down in reverse, so the window goes before the objects it was given.
    window_.reset();
    messages_.reset();
    actions_.reset();
    platform_.reset();
  }

  void layout() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Dimlatch"));
    QCOMPARE(window_->size(), QSize(153, 177));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    QVERIFY(!(window_->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
    const struct {
      QPushButton* button;
      const char* caption;
      int top;
    } rows[] = {{Button("cmdLockDesktop"), "Lock Desktop", 16},
                {Button("cmdActivateScreensaver"), "Activate Screensaver", 56},
                {Button("cmdMonitorStandby"), "Monitor Standby", 96},
                {Button("cmdMonitorOff"), "Monitor Off", 136}};
    for (const auto& row : rows) {
      // A renamed or missing control gives a null pointer, which has to stop the test before it is
      // used.
      QVERIFY(row.button);
      QCOMPARE(row.button->text(), QString::fromLatin1(row.caption));
      // The margins are 16 all round: 16 + 121 + 16 = 153 for the width, and the last row ends at
      // 136 + 25 = 161, plus 16 = 177 for the height.
      QCOMPARE(row.button->geometry(), QRect(16, row.top, 121, 25));
    }
    // In a menu text "&&" shows one ampersand; a single one would mark a shortcut letter.
    const QStringList combo = {"Lock && Screensaver", "Lock && Standby", "Lock && Off"};
    QMenu* mnuCombo = window_->findChild<QMenu*>(QStringLiteral("mnuCombo"));
    QVERIFY(mnuCombo);
    QStringList texts;
    for (QAction* action : mnuCombo->actions()) texts << action->text();
    QCOMPARE(texts, combo);
  }

  void rightClickOnAButtonOpensNoMenu() {
    QTest::mouseClick(Button("cmdMonitorStandby"), Qt::RightButton);
    QVERIFY(!Menu("mnuForm")->isVisible());
    QVERIFY(platform_->calls.empty());
  }

  void rightClickOnTheFreeSurfaceOpensTheMenu() {
    // The point (5, 5) lies in the margin, as the buttons start at 16. The left click comes first
    // to show that only the right one opens the menu.
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!Menu("mnuForm")->isVisible());
    QTest::mouseClick(window_.get(), Qt::RightButton, {}, QPoint(5, 5));
    QTRY_VERIFY(Menu("mnuForm")->isVisible());
    // An open popup would otherwise still be there during cleanup.
    Menu("mnuForm")->close();
  }

  void helpShowsTheTextAndKeepsTheWindowOpen() {
    QSignalSpy finished(window_.get(), &FrmMain::finished);
    QAction* help = window_->findChild<QAction*>(QStringLiteral("mnuHelp"));
    QVERIFY(help);
    help->trigger();
    QTRY_COMPARE(messages_->shown.size(), std::size_t{1});
    QCOMPARE(messages_->shown[0].title, QStringLiteral("Help"));
    QCOMPARE(messages_->shown[0].text, kHelpText);
    QVERIFY(window_->isVisible());
    QVERIFY(window_->isEnabled());
    QCOMPARE(finished.count(), 0);
    QVERIFY(platform_->calls.empty());
  }

  // The panel stays silent when no desktop service accepted the request.
  void refusedRequestStillEndsQuietly() {
    // Makes the platform refuse the request recorded as "lock".
    platform_->refused = {"lock"};
    QSignalSpy finished(window_.get(), &FrmMain::finished);
    QTest::mouseClick(Button("cmdLockDesktop"), Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(messages_->shown.empty());
  }

  void buttonsAndCombinedItems_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("lock") << "cmdLockDesktop" << QStringList{"lock"};
    QTest::newRow("saver") << "cmdActivateScreensaver" << QStringList{"saver"};
    QTest::newRow("standby") << "cmdMonitorStandby" << QStringList{"standby"};
    QTest::newRow("off") << "cmdMonitorOff" << QStringList{"off"};
    QTest::newRow("lock and saver") << "mnuLockScreensaver" << QStringList{"lock", "saver"};
    QTest::newRow("lock and standby") << "mnuLockStandby" << QStringList{"lock", "standby"};
    QTest::newRow("lock and off") << "mnuLockMonitorOff" << QStringList{"lock", "off"};
  }

  void buttonsAndCombinedItems() {
    QFETCH(QString, control);
    QFETCH(QStringList, calls);
    QSignalSpy finished(window_.get(), &FrmMain::finished);
    // Buttons and menu items share one table, so a name that is no button is looked up as an
    // action.
    if (auto* button = window_->findChild<QPushButton*>(control)) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      QAction* item = window_->findChild<QAction*>(control);
      QVERIFY(item);
      item->trigger();
    }
    // Display actions settle for half a second first, so finished comes late; exactly one is
    // expected, even for combined items.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QStringList names;
    for (const std::string& name : platform_->Names()) names << QString::fromStdString(name);
    // Compares order as well as content: the lock has to come before the display action.
    QCOMPARE(names, calls);
  }

 private:
  // Members are destroyed in reverse order, so the window goes first here too.
  std::unique_ptr<RecordingPlatform> platform_;
  std::unique_ptr<LockActions> actions_;
  std::unique_ptr<RecordingMessages> messages_;
  std::unique_ptr<FrmMain> window_;
};

WINDOW_TEST_MAIN(FrmMainTest)
#include "window_test.moc"
