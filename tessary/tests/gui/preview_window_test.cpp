// "Preview Post" with real widgets: the integrated preview and back, the
// external browser, the messages and errors, and the viewer's safety.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include "answer_watch.h"
#include "preview_controller.h"
#include "program_folder.h"
#include "stand_in_post_window.h"
#include "window_test_main.h"

using namespace tessary;
using tessary::testing::AnswerWatch;

namespace {

// A listening socket on the loopback interface: any fetch of an address on
// its port would show up as a connection.
class LoopbackListener {
 public:
  // Opens the socket in the constructor so that a test can put its port in a page before the page
  // is shown. If any of the four calls fails, port_ stays 0, which the test checks before relying
  // on the listener.
  LoopbackListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port in the address stays zero from the initialiser, so the system picks a free one at
    // bind. getsockname then reads back which port it was, and ntohs turns it into host order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  // A waiting connection makes a listening socket readable, so poll reports it without an accept.
  // Since the connection stays queued, one that came in before this call is seen too. A timeout
  // returns 0 and counts as no connection.
  bool ConnectionArrived(int wait_ms) const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, wait_ms) > 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace

class PreviewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Qt Test runs init before each test function, so each one starts with an empty folder.
    // Assigning the new object destroys the previous one, which removes its folder from disk.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The preview puts the converted post where [post] stands, so the page expected below is this
    // text with the marker replaced and the rest unchanged.
    WriteFixture(ProgramPath(dir_->path(), kPreviewTemplateFile),
                 "<html><body>\n<div class='postcolor'>[post]</div>\n</body></html>\n");
  }

  void integratedPreviewAndBack() {
    StandInPostWindow window(dir_->path());
    window.show();
    window.Text().setPlainText(QStringLiteral("[b]Bold[/b] line\nnext [url=http://example.com]site[/url]"));
    ShowPreview(window);
    QTRY_VERIFY(!IsPreviewRendering(window));
    QTRY_VERIFY(!window.Browser().IsLoading());
    QVERIFY(window.errors.isEmpty());
    QVERIFY(window.IsPreviewShowing());
    QCOMPARE(window.interface_calls, QStringList{QStringLiteral("0,0")});
    const QString page_path = ProgramPath(dir_->path(), kPreviewPage);
    QFile page(page_path);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), QByteArray("<html><body>\n<div class='postcolor'><b>Bold</b> line<br />next <a "
                                        "href='http://example.com' target='_blank'>site</a></div>\n</body></html>\n"));
    QVERIFY(window.Browser().toPlainText().contains(QStringLiteral("Bold line")));

    // Pressed again it returns to the editor without rendering.
    QVERIFY(QFile::remove(page_path));
    ShowPreview(window);
    QVERIFY(!window.IsPreviewShowing());
    QCOMPARE(window.interface_calls.last(), QStringLiteral("1,0"));
    QVERIFY(!QFileInfo::exists(page_path));
  }

  void externalBrowserLeavesTheEditor() {
    StandInPostWindow window(dir_->path());
    window.settings.prefs.preview_integrated = 0;
    window.Text().setPlainText(QStringLiteral("hello"));
    ShowPreview(window);
    QTRY_VERIFY(!IsPreviewRendering(window));
    QVERIFY(!window.IsPreviewShowing());
    QCOMPARE(window.interface_calls, (QStringList{QStringLiteral("0,0"), QStringLiteral("1,0")}));
    QCOMPARE(window.Scripted().opened, QList<QString>{ProgramPath(dir_->path(), kPreviewPage)});
  }

  void tooShortPostIsRefused() {
    StandInPostWindow window(dir_->path());
    window.Text().setPlainText(QStringLiteral("x"));
    ShowPreview(window);
    // The refusal comes as a message box rather than through ReportCurrentError. A single
    // character is already too short, and the check happens before the page is written, as the
    // missing file shows.
    QCOMPARE(window.Scripted().asked.size(), 1);
    QCOMPARE(window.Scripted().asked[0].text, QStringLiteral("You must enter a message to post!"));
    QCOMPARE(window.Scripted().asked[0].title, QStringLiteral("Error"));
    QCOMPARE(window.Scripted().asked[0].icon, Prompts::Icon::Exclamation);
    QVERIFY(!QFileInfo::exists(ProgramPath(dir_->path(), kPreviewPage)));
  }

  void errorsAreReportedAndNothingIsShown_data() {
    QTest::addColumn<QString>("post");
    QTest::addColumn<bool>("remove_template");
    QTest::addColumn<QString>("error");
    QTest::newRow("size not a number") << "[size=big]x[/size]" << false << "Main.Preview 13";
    QTest::newRow("list on one line") << "[list][*]a[*]b[/list]" << false << "Main.Preview 5";
    QTest::newRow("template missing") << "hello" << true << "Main.Preview 53";
  }

  void errorsAreReportedAndNothingIsShown() {
    QFETCH(QString, post);
    QFETCH(bool, remove_template);
    QFETCH(QString, error);
    if (remove_template) QVERIFY(QFile::remove(ProgramPath(dir_->path(), kPreviewTemplateFile)));
    StandInPostWindow window(dir_->path());
    window.Text().setPlainText(post);
    ShowPreview(window);
    QTRY_VERIFY(!IsPreviewRendering(window));
    QCOMPARE(window.errors, QStringList{error});
    QVERIFY(!window.IsPreviewShowing());
    QCOMPARE(window.interface_calls, (QStringList{QStringLiteral("0,0"), QStringLiteral("1,0")}));
    QVERIFY(!QFileInfo::exists(ProgramPath(dir_->path(), kPreviewPage)));
  }

  void viewerRefusesRemoteResourcesAndLoadsLocalOnes() {
    LoopbackListener server;
    QVERIFY(server.port() > 0);
    QImage pixel(2, 2, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    const QString local_image = dir_->filePath(QStringLiteral("local.png"));
    QVERIFY(pixel.save(local_image));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/tracker.png").arg(server.port());
    const QString page_path = dir_->filePath(QStringLiteral("preview.html"));
    WriteFixture(page_path, QStringLiteral("<p><img src='%1'> <img src='local.png'> <link rel='stylesheet' "
                                           "href='%2.css'></p>")
                                .arg(remote, remote)
                                .toUtf8());

    StandInPostWindow window(dir_->path());
    window.show();
    window.ShowPreviewPage(page_path);
    QTRY_VERIFY(!window.Browser().IsLoading());
    QTRY_VERIFY(window.Browser().PendingImages() == 0);
    QTest::qWait(200);
    QVERIFY(!server.ConnectionArrived(100));
    QVERIFY(window.Browser().RefusedRequests() >= 1);
    // The local image was loaded into the page: its cached resource is an image.
    const QVariant loaded =
        window.Browser().document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("local.png")));
    QCOMPARE(qvariant_cast<QImage>(loaded).size(), QSize(2, 2));
  }

  void hostilePicturesAndABigPostLeaveTheWindowAnswering() {
    // Pictures that are no small regular files, then 100,000 nested quotes
    // (1.5 MB of post, 25 MB of page), previewed while a timer on the
    // window's thread keeps counting.
    const QString dir = dir_->path();
    QVERIFY(::mkfifo(QFile::encodeName(dir + "/fifo.png").constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + "/zero.png"));
    QVERIFY(QDir(dir).mkpath(QStringLiteral("folder.png")));
    QFile big(dir + "/big.png");
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(PreviewBrowser::kImageCap + 1));
    big.close();
    QImage pixel(3, 3, QImage::Format_RGB32);
    pixel.fill(Qt::blue);
    QVERIFY(pixel.save(dir + "/ok.png"));
    const QStringList hostile = {QStringLiteral("/dev/zero"), dir + "/fifo.png", dir + "/zero.png", dir + "/folder.png",
                                 dir + "/big.png"};
    QString post;
    for (const QString& path : hostile) post += "[img]" + path + "[/img] ";
    post += QStringLiteral("[img]ok.png[/img]\n[quote]a[quote]b[/quote][/quote]");

    StandInPostWindow window(dir);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AnswerWatch watch;
    qint64 worst_gap = 0;
    auto preview = [&](const QString& text) {
      if (window.IsPreviewShowing()) ShowPreview(window);
      window.Text().setPlainText(text);
      // Only the preview's own time counts, not the filling of the text box.
      QTest::qWait(50);
      watch.Restart();
      ShowPreview(window);
      QVERIFY(IsPreviewRendering(window));
      QCOMPARE(window.interface_calls.last(), QStringLiteral("0,0"));
      QTRY_VERIFY_WITH_TIMEOUT(!IsPreviewRendering(window), 60000);
      QVERIFY(window.errors.isEmpty());
      QTRY_VERIFY_WITH_TIMEOUT(!window.Browser().IsLoading(), 60000);
      QTRY_VERIFY_WITH_TIMEOUT(window.Browser().PendingImages() == 0, 60000);
      QTest::qWait(200);
      worst_gap = std::max(worst_gap, watch.LongestGapMs());
    };
    preview(post);
    QTextDocument* document = window.Browser().document();
    for (const QString& path : hostile) {
      const QVariant shown = document->resource(QTextDocument::ImageResource, QUrl(path));
      QVERIFY2(qvariant_cast<QImage>(shown) == PreviewBrowser::BrokenImage(), qPrintable(path));
    }
    const QVariant good = document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("ok.png")));
    QCOMPARE(qvariant_cast<QImage>(good).size(), QSize(3, 3));
    QVERIFY(window.Browser().toPlainText().contains(QStringLiteral("QUOTE")));

    // In lines of 100 tags: the text box itself is slow to paint a line of
    // megabytes, which is not what is measured here.
    const int depth = 100000;
    const QString opens = (QStringLiteral("[quote]").repeated(100) + u'\n').repeated(depth / 100);
    const QString closes = (QStringLiteral("[/quote]").repeated(100) + u'\n').repeated(depth / 100);
    preview(opens + u'x' + closes);
    QVERIFY(window.Browser().toPlainText().contains(QStringLiteral("too large to show here")));
    QVERIFY(QFileInfo(ProgramPath(dir, kPreviewPage)).size() > 20'000'000);
    QVERIFY2(worst_gap < 500, qPrintable(QStringLiteral("the window stalled %1 ms").arg(worst_gap)));
  }

  void pressingPreviewAgainWhileItRendersCancels() {
    StandInPostWindow window(dir_->path());
    window.Text().setPlainText(QStringLiteral("[quote]").repeated(100000));
    ShowPreview(window);
    QVERIFY(IsPreviewRendering(window));
    ShowPreview(window);
    QVERIFY(!IsPreviewRendering(window));
    QCOMPARE(window.interface_calls.last(), QStringLiteral("1,0"));
    QTest::qWait(300);
    QVERIFY(!window.IsPreviewShowing());
    QVERIFY(window.errors.isEmpty());
  }

  void clickedLinkOpensInTheDefaultBrowser() {
    const QString page_path = dir_->filePath(QStringLiteral("preview.html"));
    WriteFixture(page_path, "<p><a href='http://example.com/x' target='_blank'>the link</a></p>");
    StandInPostWindow window(dir_->path());
    window.show();
    window.ShowPreviewPage(page_path);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!window.Browser().IsLoading());
    PreviewBrowser& browser = window.Browser();
    const QTextCursor found = browser.document()->find(QStringLiteral("the link"));
    QVERIFY(!found.isNull());
    QTextCursor middle(browser.document());
    middle.setPosition(found.selectionStart() + 3);
    const QPoint at = browser.cursorRect(middle).center();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(window.Scripted().opened, QList<QString>{QStringLiteral("http://example.com/x")});
    QCOMPARE(browser.PageUrl(), QUrl::fromLocalFile(page_path));
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

WINDOW_TEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
