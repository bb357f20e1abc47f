// What only a real desktop shows: the window manager's frame around the
// main window and a panel's tray. The test starts a desktop of its own (Xvfb,
// openbox, a private session bus) and runs its desktop checks again inside
// it, on the xcb platform; the stand-in panel (helpers/sni_panel.cpp) is a
// StatusNotifierItem host that clicks the icon the way a panel does.
// Without Xvfb, openbox or dbus-daemon it skips with a message.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "gui_fixture.h"
#include "settings_store.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr int kChildTimeoutMs = 180000;

bool InDesktop() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Stops a process the test started: asked first, killed after a while.
void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(3000)) {
    process.kill();
    process.waitForFinished(3000);
  }
}

// The first line of the process's output, waited for at most timeout_ms.
QString FirstLine(QProcess& process, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!process.canReadLine() && !clock.hasExpired(timeout_ms)) process.waitForReadyRead(100);
  return QString::fromLocal8Bit(process.readLine()).trimmed();
}

}  // namespace

class TessaryDesktop : public QObject {
  Q_OBJECT

  QProcess panel_;
  QStringList panel_lines_;

  // Waits (letting this program answer the panel's calls meanwhile) for a
  // line of the panel that starts with prefix, and takes it.
  QString PanelSays(const QString& prefix) {
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(kStartTimeoutMs)) {
      while (panel_.canReadLine()) panel_lines_.append(QString::fromLocal8Bit(panel_.readLine()).trimmed());
      for (qsizetype i = 0; i < panel_lines_.size(); ++i) {
        if (panel_lines_[i].startsWith(prefix)) return panel_lines_.takeAt(i);
      }
      QTest::qWait(20);
    }
    return {};
  }

  void TellPanel(const char* command) {
    panel_lines_.clear();
    panel_.write(QByteArray(command) + '\n');
  }

 private slots:
  void initTestCase() {
    if (!InDesktop()) return;
    // The panel must be there before the program first asks for a tray.
    panel_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panel_.start(QStringLiteral(SNI_PANEL_BIN), {});
    QCOMPARE(FirstLine(panel_, kStartTimeoutMs), QStringLiteral("ready"));
  }

  void cleanupTestCase() {
    panel_.closeWriteChannel();
    Stop(panel_);
  }

  // Outside: start the desktop and run the checks below inside it.
  void insideADesktopOfItsOwn() {
    if (InDesktop()) QSKIP("this is the run inside the desktop");
    for (const char* tool : {"Xvfb", "openbox", "dbus-daemon"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed (./suite installs it)").arg(QLatin1String(tool))));
    }
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir(tmp.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(tmp.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Xvfb picks a free display itself and prints its number.
    QProcess x;
    x.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
             QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QString display_number = FirstLine(x, kStartTimeoutMs);
    QVERIFY2(!display_number.isEmpty(), "Xvfb did not start");
    const QString display = u':' + display_number;

    const QString bus_config = tmp.filePath(QStringLiteral("bus.conf"));
    WriteBytes(bus_config,
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir=" +
                   tmp.path().toLocal8Bit() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + bus_config, QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
    const QString bus_address = FirstLine(bus, kStartTimeoutMs);
    QVERIFY2(!bus_address.isEmpty(), "dbus-daemon did not start");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_address);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), tmp.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("data")));

    // openbox runs the start-up command once it manages the screen.
    const QString ready = tmp.filePath(QStringLiteral("wm-ready"));
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), kStartTimeoutMs);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("desktop_test"), QStringLiteral("windowKeepsItsOuterSizeOverRuns"),
                 QStringLiteral("trayClickOrMenuBringsTheWindowBack")});
    const bool finished = child.waitForFinished(kChildTimeoutMs);
    const QByteArray output = child.readAll();
    std::fputs(output.constData(), stdout);
    Stop(child);
    Stop(wm);
    Stop(bus);
    Stop(x);
    QVERIFY2(finished, "the run inside the desktop did not end");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
  }

  // Inside: the stored size is the outer size, both when it is applied at
  // start and when it is written at exit, so it stays the same over runs.
  void windowKeepsItsOuterSizeOverRuns() {
    if (!InDesktop()) QSKIP("runs inside the desktop that insideADesktopOfItsOwn starts");
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Visual]\nMainWidth=9180\nMainHeight=5865\n");
    for (int run = 1; run <= 3; ++run) {
      frmMain& w = f.Open();
      QTRY_VERIFY2_WITH_TIMEOUT(w.frameGeometry().size() != w.geometry().size(), "openbox framed the window",
                                kStartTimeoutMs);
      QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().size(), QSize(612, 391), kStartTimeoutMs);
      f.CloseQuietly();
      clsIniFile ini;
      ini.SetFile(f.Path(QStringLiteral("Config/Preferences.txt")));
      ini.SetSection(QStringLiteral("Visual"));
      QCOMPARE(ini.GetValue(QStringLiteral("MainWidth")), QStringLiteral("9180"));
      QCOMPARE(ini.GetValue(QStringLiteral("MainHeight")), QStringLiteral("5865"));
    }
  }

  // Inside: minimised to the tray only, the window comes back on the
  // panel's left click (Activate), middle click (SecondaryActivate) and the
  // menu's "Restore", which leads the File menu's items.
  void trayClickOrMenuBringsTheWindowBack() {
    if (!InDesktop()) QSKIP("runs inside the desktop that insideADesktopOfItsOwn starts");
    MainFixture f;
    WriteBytes(f.Path(QStringLiteral("Config/Preferences.txt")), "[Preferences]\nWindowMinimizeType=1\n");
    QtTray tray;
    QVERIFY2(tray.Available(), "the stand-in panel's tray is not seen");
    frmMain w(f.Folder(), f.prompts, tray, f.dictionary_folders);
    QVERIFY(w.Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kStartTimeoutMs));

    for (const char* click : {"activate", "secondary", "click Restore"}) {
      // Minimised like a user would, on a window the manager shows: asked
      // earlier, while the manager is still mapping it, the request is lost.
      w.showMinimized();
      QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kStartTimeoutMs);
      QVERIFY(!PanelSays(QStringLiteral("item ")).isEmpty());
      if (QByteArray(click).startsWith("click")) {
        TellPanel("menu");
        const QString menu = PanelSays(QStringLiteral("menu "));
        QVERIFY2(menu.startsWith(QStringLiteral("menu Restore|-|New|")), qPrintable(menu));
        QVERIFY2(menu.endsWith(QStringLiteral("|Exit")), qPrintable(menu));
      }
      TellPanel(click);
      QTRY_VERIFY2_WITH_TIMEOUT(w.isVisible() && !w.IsMinimized() && w.windowHandle()->isExposed(), click,
                                kStartTimeoutMs);
      QTRY_VERIFY_WITH_TIMEOUT(!tray.Visible(), kStartTimeoutMs);
    }
    w.ClearChanged();
  }
};

WINDOW_TEST_MAIN(TessaryDesktop)
#include "desktop_test.moc"
