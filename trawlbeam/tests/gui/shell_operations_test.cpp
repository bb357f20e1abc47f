// Shell operations on real files: the clipboard data of a copy, trashing
// under a private home and XDG_DATA_HOME, the context menu with a stand-in list of
// applications and with GIO reading a desktop file of our own, opening
// through a stand-in xdg-open, and "explore" through a stand-in file
// manager on a private D-Bus session bus.
#include <QAction>
#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/prompter.h"
#include "report/message_sink.h"
#include "results/remove_missing.h"
#include "results/result_item.h"
#include "results/result_set.h"
#include "results/shell_operations.h"
#include "message_sinks.h"
#include "window_test_main.h"

// Answers the trash confirmation; the messages shown go to shown (when
// given) instead of a box; every other prompt is the real one.
class AnsweringPrompter : public CDialogPrompter {
 public:
  explicit AnsweringPrompter(MessageSink* shown = nullptr) : shown_(shown) {}
  void Message(QWidget* parent, const QString& text, MessageKind kind, const QString* caption) override {
    if (!shown_) return CDialogPrompter::Message(parent, text, kind, caption);
    shown_->Show(text, kind);
  }
  bool ConfirmTrash(QWidget*, const QString& text) override {
    questions.append(text);
    return answer;
  }
  bool answer = false;
  QStringList questions;

 private:
  MessageSink* shown_;
};

namespace {

class StandInApps : public OpenWithProvider {
 public:
  // The same two applications come back whatever the path is; askedFor shows which paths the menu
  // asked about and how often.
  std::vector<OpenWithApp> AppsFor(const QByteArray& path) override {
    askedFor.append(path);
    return {{QStringLiteral("editor.desktop"), QStringLiteral("Éditeur"), {}},
            {QStringLiteral("viewer.desktop"), QStringLiteral("Visionneuse"), {}}};
  }
  // Starts nothing. The ids pile up over several calls, while launchedPaths holds just the paths
  // of the latest one.
  bool Launch(const QString& id, const FilePaths& paths) override {
    launched.append(id);
    launchedPaths = paths;
    return true;
  }
  QList<QByteArray> askedFor;
  QStringList launched;
  FilePaths launchedPaths;
};

}  // namespace

// Stands in for a file manager on the session bus.
class FileManagerStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public slots:
  // The class info above gives this exported slot the interface name that callers use. The unused
  // second string has to stay, because D-Bus matches a call by its argument types as well as its
  // name.
  void ShowItems(const QStringList& uris, const QString&) { calls.append(uris); }

 public:
  QList<QStringList> calls;
};

class ShellOperationsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(root_.isValid());
    // Before GIO reads them: the trash and the applications live here. The
    // home is here too, so the test's files share the home's file system
    // and go to its trash whatever file systems /tmp and the real home are on.
    QVERIFY(QDir().mkpath(root_.filePath("data/applications")));
    qputenv("HOME", QFile::encodeName(root_.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath("data")));
    // A stand-in xdg-open that writes down where it ran and what it got.
    QVERIFY(QDir().mkpath(root_.filePath("bin")));
    WriteScript(root_.filePath("bin/xdg-open"), "printf '%s\\n%s\\n' \"$PWD\" \"$1\" >> \"$TRAWLBEAM_TEST_LOG\"\n");
    qputenv("PATH", QFile::encodeName(root_.filePath("bin")) + ':' + qgetenv("PATH"));
    qputenv("TRAWLBEAM_TEST_LOG", QFile::encodeName(root_.filePath("open.log")));
    StartPrivateBus();
  }

  // The daemon runs in the foreground as a child of bus_ and wouldn't end by itself. Waiting after
  // the kill makes sure it is gone before root_, which holds its socket, is removed.
  void cleanupTestCase() {
    if (bus_.state() != QProcess::NotRunning) {
      bus_.kill();
      bus_.waitForFinished();
    }
  }

  // With the log gone, a test can count its lines from zero whichever tests ran before it.
  void init() {
    QFile::remove(root_.filePath("open.log"));
    sink_.messages.clear();
  }

  // The three names cover a space, two letters in valid UTF-8, and bytes that are not text at all.
  // Encoding has to work byte by byte: \xff must come out as %FF and not as a replacement
  // character.
  void copyOffersUrisAndGnomeCopy() {
    const FilePaths paths = {QByteArray("/tmp/a b.txt"), QByteArray("/tmp/d\xc3\xa9j\xc3\xa0"),
                             QByteArray("/x/\xff\x01")};
    CopyFilesToClipboard(paths);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // In this format every entry ends with CR LF, the last one included.
    QCOMPARE(data->data("text/uri-list"),
             QByteArray("file:///tmp/a%20b.txt\r\nfile:///tmp/d%C3%A9j%C3%A0\r\nfile:///x/%FF%01\r\n"));
    // Here the verb comes first, the separator is a bare LF and nothing follows the last entry, so
    // the two formats can't share one joined string.
    QCOMPARE(data->data("x-special/gnome-copied-files"),
             QByteArray("copy\nfile:///tmp/a%20b.txt\nfile:///tmp/d%C3%A9j%C3%A0\nfile:///x/%FF%01"));
    // Qt reads the list back as the same files.
    QCOMPARE(data->urls().at(0).toLocalFile(), QStringLiteral("/tmp/a b.txt"));
    QCOMPARE(data->urls().at(1).toLocalFile(), QStringLiteral("/tmp/déjà"));
  }

  void trashAfterConfirmation() {
    AnsweringPrompter prompter(&sink_);
    QTemporaryDir files(root_.filePath("files-XXXXXX"));
    const QByteArray a = MakeFile(files, "a.txt");
    const QByteArray b = MakeFile(files, "b.txt");
    const QByteArray c = MakeFile(files, "c.txt");
    // The results the list shows; what the list drops after a delete is what
    // RemoveMissing takes out.
    ResultSet results;
    const std::string folder = QFile::encodeName(files.path()).toStdString() + '/';
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) results.Add(FileResult(folder, name, 6, 0));
    std::vector<std::string> rows;
    for (const QByteArray& path : {a, b, c}) rows.push_back(path.toStdString());
    std::vector<std::string> dropped;
    const auto drop = [&](std::string_view path) { dropped.emplace_back(path); };

    // "Non": nothing moves.
    QCOMPARE(TrashFiles(prompter, nullptr, {a, b}), 0);
    QCOMPARE(RemoveMissing(results, rows, drop), 0);
    QCOMPARE(prompter.questions.size(), 1);
    QVERIFY(prompter.questions.first().contains(QLatin1String("ces 2 fichiers")));
    QVERIFY(QFile::exists(QString::fromUtf8(a)) && QFile::exists(QString::fromUtf8(b)));

    // "Oui": exactly those two go to the trash; a vanished one is reported.
    prompter.answer = true;
    const QByteArray gone = files.filePath("gone.txt").toUtf8();
    QCOMPARE(TrashFiles(prompter, nullptr, {a, gone, b}), 2);
    QVERIFY(!QFile::exists(QString::fromUtf8(a)));
    QVERIFY(!QFile::exists(QString::fromUtf8(b)));
    QVERIFY(QFile::exists(QString::fromUtf8(c)));
    QVERIFY(QFile::exists(root_.filePath("data/Trash/files/a.txt")));
    QVERIFY(QFile::exists(root_.filePath("data/Trash/files/b.txt")));
    QVERIFY(QFile::exists(root_.filePath("data/Trash/info/a.txt.trashinfo")));
    QCOMPARE(RemoveMissing(results, rows, drop), 2);
    QCOMPARE(dropped, (std::vector<std::string>{a.toStdString(), b.toStdString()}));
    QCOMPARE(results.Count(), 1);
    QCOMPARE(sink_.messages.size(), 1);
    QVERIFY(sink_.messages.first().contains(QLatin1String("gone.txt")));
  }

  void trashNameThatIsNotUtf8() {
    AnsweringPrompter prompter(&sink_);
    prompter.answer = true;
    QTemporaryDir files(root_.filePath("raw-XXXXXX"));
    const QByteArray odd = MakeFile(files, QByteArray("r\xe9sum\xe9.txt"));
    const QByteArray twin = MakeFile(files, QByteArray("r\xe9sum\xe9.txt.keep"));
    QCOMPARE(TrashFiles(prompter, nullptr, {odd}), 1);
    struct stat info;
    QVERIFY(::lstat(odd.constData(), &info) != 0);
    const QByteArray trash = QFile::encodeName(root_.filePath("data/Trash"));
    QVERIFY(::lstat((trash + "/files/r\xe9sum\xe9.txt").constData(), &info) == 0);
    QFile raw;
    const int fd = ::open((trash + "/info/r\xe9sum\xe9.txt.trashinfo").constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QVERIFY(raw.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QByteArray text = raw.readAll();
    QVERIFY2(text.startsWith("[Trash Info]\nPath=" + odd.toPercentEncoding("/") + "\nDeletionDate="), text);
    QVERIFY(sink_.messages.isEmpty());
    // QTemporaryDir cannot name these.
    for (const QByteArray& left : {twin, trash + "/files/r\xe9sum\xe9.txt", trash + "/info/r\xe9sum\xe9.txt.trashinfo"})
      ::unlink(left.constData());
  }

  void trashManyWithProgress() {
    AnsweringPrompter prompter(&sink_);
    prompter.answer = true;
    QTemporaryDir files(root_.filePath("many-XXXXXX"));
    FilePaths paths;
    for (int i = 0; i < 30; ++i) paths.push_back(MakeFile(files, QByteArray("f") + QByteArray::number(i)));
    QCOMPARE(TrashFiles(prompter, nullptr, paths), 30);
    QCOMPARE(QDir(files.path()).entryList(QDir::Files).size(), 0);
    QVERIFY(sink_.messages.isEmpty());
  }

  void contextMenuEntries() {
    StandInApps apps;
    QTemporaryDir files(root_.filePath("menu-XXXXXX"));
    const FilePaths paths = {MakeFile(files, "one.txt"), MakeFile(files, "two.png")};
    QWidget owner;
    AnsweringPrompter prompter(&sink_);
    CMultiFileContextMenu menu(prompter, apps, &owner, paths);
    QStringList texts;
    for (QAction* action : menu.menu()->actions()) texts.append(action->isSeparator() ? "-" : action->text());
    QCOMPARE(texts, (QStringList{"Open", "&Explore here...", "Ouvrir avec Éditeur", "Ouvrir avec Visionneuse", "-",
                                 "&Copy", "&Delete"}));
    QCOMPARE(menu.menu()->defaultAction(), menu.openAction());
    QCOMPARE(apps.askedFor, QList<QByteArray>{paths.front()});

    // "Ouvrir avec" starts that application with every selected file.
    QVERIFY(menu.run(menu.openWithActions().at(1)));
    QCOMPARE(apps.launched, QStringList{"viewer.desktop"});
    QCOMPARE(apps.launchedPaths, paths);
    // "&Copy" puts them on the clipboard; "&Delete" asks first.
    QVERIFY(menu.run(menu.copyAction()));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/uri-list"),
             FileUri(paths[0]) + "\r\n" + FileUri(paths[1]) + "\r\n");
    QVERIFY(menu.run(menu.deleteAction()));
    QCOMPARE(prompter.questions.size(), 1);
    QVERIFY(QFile::exists(QString::fromUtf8(paths[0])));
  }

  void vanishedSingleFileShowsTheProblem() {
    QTemporaryDir files(root_.filePath("vanish-XXXXXX"));
    const QByteArray path = files.filePath("left.txt").toUtf8();
    QWidget owner;
    AnsweringPrompter prompter(&sink_);
    QVERIFY(!ShowFilesContextMenu(prompter, &owner, QPoint(0, 0), {path}));
    QCOMPARE(sink_.messages,
             QStringList{"There was a problem manipulating the file (left.txt) while: Parsing display name for "
                         "file.Please make sure the file has not been deleted or renamed. (2)"});
  }

  void gioListsAndLaunchesRegisteredApplications() {
    // A desktop file of our own for text files; its program records its arguments.
    const QString log = root_.filePath("launch.log");
    const QString program = root_.filePath("bin/standin-app");
    // Writes one line per argument, so a launch with two files can be told from a launch with one.
    WriteScript(program, "for f in \"$@\"; do printf '%s\\n' \"$f\" >> '" + log.toUtf8() + "'; done\n");
    QFile desktop(root_.filePath("data/applications/trawlbeam-standin.desktop"));
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    // The %F field stands for a list of files, which lets a single start of the program receive
    // both paths.
    desktop.write("[Desktop Entry]\nType=Application\nName=Lecteur d'essai\nExec=" + program.toUtf8() +
                  " %F\nMimeType=text/plain;\n");
    desktop.close();
    // The index the desktop's database tool keeps beside the desktop files.
    QFile index(root_.filePath("data/applications/mimeinfo.cache"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // GIO finds the applications for a type through this cache; the MimeType line in the desktop
    // file would not be enough to have it listed.
    index.write("[MIME Cache]\ntext/plain=trawlbeam-standin.desktop;\n");
    index.close();

    QTemporaryDir files(root_.filePath("gio-XXXXXX"));
    const QByteArray text = MakeFile(files, "notes.txt");
    const QByteArray second = MakeFile(files, "more.txt");
    std::vector<OpenWithApp> apps = DesktopOpenWithProvider().AppsFor(text);
    // Searched by id, because applications installed on the machine may appear in the list too.
    auto found = std::find_if(apps.begin(), apps.end(),
                              [](const OpenWithApp& app) { return app.id == "trawlbeam-standin.desktop"; });
    QVERIFY(found != apps.end());
    QCOMPARE(found->name, QStringLiteral("Lecteur d'essai"));

    // This is a new provider object, so the id alone has to be enough to find the application
    // again.
    QVERIFY(DesktopOpenWithProvider().Launch(found->id, {text, second}));
    // The program runs as a separate process, so the log is polled until both lines have arrived.
    QTRY_COMPARE(ReadLines(log), (QList<QByteArray>{text, second}));
  }

  void openStartsTheOpenerInTheFilesFolder() {
    QTemporaryDir files(root_.filePath("open-XXXXXX"));
    const QByteArray plain = MakeFile(files, "doc.txt");
    const QByteArray odd = MakeFile(files, QByteArray("caf\xe9.txt"));  // Latin-1 byte: not UTF-8
    QVERIFY(OpenFile(prompter_, nullptr, plain));
    QTRY_COMPARE(ReadLines(root_.filePath("open.log")).size(), 2);
    QVERIFY(OpenFile(prompter_, nullptr, odd));
    QTRY_COMPARE(ReadLines(root_.filePath("open.log")).size(), 4);
    const QList<QByteArray> lines = ReadLines(root_.filePath("open.log"));
    const QByteArray folder = QFile::encodeName(QDir(files.path()).canonicalPath());
    QCOMPARE(lines, (QList<QByteArray>{folder, plain, folder, odd}));
    ::unlink(odd.constData());  // QTemporaryDir cannot name it
  }

  void exploreAsksTheFileManagerOncePerFile() {
    if (busAddress_.isEmpty()) QSKIP("dbus-daemon is not available");
    FileManagerStandIn standIn;
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(busAddress_), "standin");
    QVERIFY(connection.isConnected());
    QVERIFY(connection.registerObject("/org/freedesktop/FileManager1", &standIn, QDBusConnection::ExportAllSlots));
    QVERIFY(connection.registerService("org.freedesktop.FileManager1"));

    const FilePaths paths = {QByteArray("/srv/one/a.txt"), QByteArray("/srv/two/b c.txt"), QByteArray("/srv/3/x")};
    ExploreFiles(prompter_, paths);
    QTRY_COMPARE(standIn.calls.size(), 3);
    QCOMPARE(standIn.calls.at(1), QStringList{"file:///srv/two/b%20c.txt"});

    // Without a file manager on the bus, the folder opens instead.
    QVERIFY(connection.unregisterService("org.freedesktop.FileManager1"));
    QTemporaryDir files(root_.filePath("explore-XXXXXX"));
    const QByteArray file = MakeFile(files, "shown.txt");
    ExploreFiles(prompter_, {file});
    QTRY_COMPARE(ReadLines(root_.filePath("open.log")).size(), 2);
    QCOMPARE(ReadLines(root_.filePath("open.log")).at(1), QFile::encodeName(files.path()) + '/');
    QCOMPARE(standIn.calls.size(), 3);
    QDBusConnection::disconnectFromBus("standin");
  }

 private:
  static void WriteScript(const QString& path, const QByteArray& body) {
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    // The script must be closed before it runs, as the system refuses to execute a file that is
    // still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  // Creates a file by its raw name bytes and returns its full path bytes.
  static QByteArray MakeFile(const QTemporaryDir& dir, const QByteArray& name) {
    // Joined as bytes, because QTemporaryDir::filePath takes a QString and could not carry a name
    // such as "caf\xe9.txt".
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t written = ::write(fd, "hello\n", 6);
      ::close(fd);
    }
    return path;
  }

  static QList<QByteArray> ReadLines(const QString& path) {
    QFile file(path);
    // A missing file counts as no lines, so a test can start polling before the other process has
    // created its log.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // The final newline leaves an empty last element: "a\nb\n" splits into three parts and must
    // count as two lines. An empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  void StartPrivateBus() {
    // Our own bus, without activation: no real file manager can start.
    const QString config = root_.filePath("bus.conf");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=" +
        QFile::encodeName(root_.path()) +
        "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
        "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    // In the foreground the daemon stays a child that bus_ can kill; its address comes out on
    // standard output.
    bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address")});
    if (!bus_.waitForStarted(5000)) return;
    // Waits for a complete line, and gives up once five seconds pass without new output.
    while (!bus_.canReadLine() && bus_.waitForReadyRead(5000)) {
    }
    busAddress_ = bus_.readLine().trimmed();
    // Set for the whole process, so a session bus connection made later leads here and not to the
    // user's desktop.
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress_);
  }

  QTemporaryDir root_;
  QProcess bus_;
  QByteArray busAddress_;
  RecordingSink sink_;
  // Says what went wrong into sink_; kept for the file manager's late answers.
  AnsweringPrompter prompter_{&sink_};
};

WINDOW_TEST_MAIN(ShellOperationsTest)
#include "shell_operations_test.moc"
