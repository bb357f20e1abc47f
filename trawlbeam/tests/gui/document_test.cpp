// The search document: its message bus to the views, searches that end
// idle, and stopping or closing while the engine's worker waits for a
// message box.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/gui_message_sink.h"
#include "gui_sandbox.h"
#include "document/quorvel_doc.h"
#include "document/quorvel_view.h"
#include "window_test_main.h"

namespace {

// Records every message with the text of its payload.
class RecordingView : public CQuorvelView {
 public:
  // Registers itself at once, so views receive messages in the order they are built. The log is
  // held by reference and may be shared by several views, which keeps their entries in one common
  // order; it must outlive the view.
  RecordingView(CQuorvelDoc& doc, QString name, QStringList& log) : doc_(&doc), name_(std::move(name)), log_(log) {
    doc.AddView(this);
  }
  // A view that outlives its document must have been detached first, or this would call RemoveView
  // on a destroyed object.
  ~RecordingView() override {
    if (doc_) doc_->RemoveView(this);
  }
  void OnViewMessage(ViewMessage message, StatusMessage* payload) override {
    // An entry reads name:number:text, where the number is counted from kAppMessageBase. A message
    // without a payload leaves the text empty but keeps the second colon, hence entries such as
    // "view:104:".
    log_.append(QStringLiteral("%1:%2:%3")
                    .arg(name_)
                    .arg(int(message) - kAppMessageBase)
                    .arg(payload ? payload->text : QString()));
    // Closes the engine from inside the message handler. doc_ is not tested here, so a detached
    // view must not receive this message while closeOnFinish is set.
    if (message == WM_SEARCH_FINISHED && closeOnFinish) doc_->CloseEngine();
  }
  QWidget* Widget() override { return &widget_; }
  // Call this before the document is destroyed if the view is still alive; the destructor then
  // skips RemoveView.
  void Detach() { doc_ = nullptr; }

  bool closeOnFinish = true;

 private:
  CQuorvelDoc* doc_;
  QString name_;
  QStringList& log_;
  QWidget widget_;
};

// A payload that counts its deletions.
std::atomic<int> g_payloadsFreed{0};
struct CountedPayload : StatusMessage {
  explicit CountedPayload(const QString& text) : StatusMessage(0, text) {}
  // The payload travels as a unique_ptr to StatusMessage, so the count relies on the overridden
  // virtual destructor. The counter is atomic because a payload may be freed on either thread.
  ~CountedPayload() override { ++g_payloadsFreed; }
};

// A document whose first notice from the engine's worker raises a message
// box and so makes the worker wait for the user-interface thread.
class WaitingDoc : public CQuorvelDoc {
 public:
  WaitingDoc(CPrompter& prompter, MessageSink& messages) : CQuorvelDoc(prompter, &messages) {}
  void Post(ViewMessage message, std::unique_ptr<StatusMessage> payload) override {
    // Only a thread other than the document's own raises the box. The exchange returns the old
    // value, so the first such call gets false and shows the box, and later ones go straight to
    // the base class.
    if (QThread::currentThread() != thread() && !asked_.exchange(true)) {
      Messages().Show(QStringLiteral("message from the worker"), MessageKind::Warning);
      // Set only once Show has returned, so a false value after the box is pending means the
      // worker is still waiting.
      answered = true;
    }
    CQuorvelDoc::Post(message, std::move(payload));
  }
  std::atomic<bool> asked_{false};
  std::atomic<bool> answered{false};
};

// Ends the test program if a test hangs, so a deadlock fails fast.
class Watchdog {
 public:
  explicit Watchdog(int seconds) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> guard(lock_);
      // The predicate guards against spurious wake-ups: wait_for returns false only if the time
      // has run out and done_ is still false.
      if (!done_cv_.wait_for(guard, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "watchdog: the test hung\n");
        // Ends the process without running destructors or exit handlers, which could themselves
        // block on the hung threads.
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      // Setting done_ under the lock keeps the change from slipping in between the thread's check
      // of the predicate and its sleep. The notification then wakes it, so the join doesn't last
      // the full time limit.
      const std::lock_guard<std::mutex> guard(lock_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

void WaitForPendingMessage(const CGuiMessageSink& sink) {
  // Without running the event loop: the user-interface thread is "busy".
  for (int i = 0; i < 1000 && sink.PendingCount() == 0; ++i) QThread::msleep(10);
}

}  // namespace

class DocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(settingsDir_.isValid());
    PointSettingsAt(settingsDir_.path());
    QVERIFY(tree_.isValid());
    // The tree holds two .h files and one .txt file, in two folders; the search for *.h counts on
    // exactly that.
    WriteFile(tree_.path(), QStringLiteral("a/one.txt"), "alpha mutex\n");
    WriteFile(tree_.path(), QStringLiteral("a/two.h"), "beta\n");
    WriteFile(tree_.path(), QStringLiteral("b/three.h"), "gamma mutex\n");
  }

  void broadcastReachesViewsInOrderWithPayload() {
    RecordingPrompter prompter;
    CQuorvelDoc doc(prompter);
    QStringList log;
    RecordingView first(doc, QStringLiteral("first"), log);
    RecordingView second(doc, QStringLiteral("second"), log);
    StatusMessage status(0, QStringLiteral("Phase 1"));
    // The payload lives on the stack and both views read the same object, so a broadcast must
    // deliver before it returns and must not take ownership.
    doc.BroadcastToViews(WM_SEARCH_STATUS, &status);
    QCOMPARE(log, QStringList({QStringLiteral("first:114:Phase 1"), QStringLiteral("second:114:Phase 1")}));
  }

  void postArrivesLaterFromAnyThreadAndFreesItsPayload() {
    RecordingPrompter prompter;
    CQuorvelDoc doc(prompter);
    QStringList log;
    RecordingView view(doc, QStringLiteral("view"), log);
    g_payloadsFreed = 0;
    std::thread worker([&] { doc.PostToViews(WM_SEARCH_PROGRESS, std::make_unique<CountedPayload>("3Mo sur 9Mo")); });
    // Joining first proves that the message was posted, so the empty log shows that delivery waits
    // for the event loop and not merely for a slow thread.
    worker.join();
    QVERIFY(log.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(log, QStringList{QStringLiteral("view:100:3Mo sur 9Mo")});
    QCOMPARE(g_payloadsFreed.load(), 1);
  }

  void postToAClosedDocumentFreesThePayloadUndelivered() {
    QStringList log;
    g_payloadsFreed = 0;
    RecordingPrompter prompter;
    {
      auto doc = std::make_unique<CQuorvelDoc>(prompter);
      auto view = std::make_unique<RecordingView>(*doc, QStringLiteral("view"), log);
      doc->PostToViews(WM_SEARCH_STATUS, std::make_unique<CountedPayload>(QStringLiteral("late")));
      // The view outlives the document here, so it has to let go of its pointer before the reset.
      view->Detach();
      doc.reset();  // the window closes before the event loop runs
    }
    QCoreApplication::processEvents();
    QVERIFY(log.isEmpty());
    QCOMPARE(g_payloadsFreed.load(), 1);
  }

  void searchRunsToItsEndAndReturnsToIdle() {
    RecordingPrompter prompter;
    CQuorvelDoc doc(prompter);
    QStringList log;
    RecordingView view(doc, QStringLiteral("view"), log);
    doc.Edited().SetLookIn(tree_.path());
    doc.Edited().namePattern = QStringLiteral("*.h");
    QVERIFY(doc.StartSearch());
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("view:104:")), 20000);
    QVERIFY(!doc.IsSearching());
    // Of the three files in the tree, a/two.h and b/three.h match the pattern, so the count is 2.
    QCOMPARE(doc.Controller().Results().Count(), 2);
    QVERIFY(log.indexOf(QStringLiteral("view:103:")) < log.indexOf(QStringLiteral("view:102:")));
    QVERIFY(log.indexOf(QStringLiteral("view:102:")) < log.indexOf(QStringLiteral("view:104:")));
  }

  // The worker waits for a message box the user-interface thread has not
  // shown yet, and the user stops the search or closes the window.
  void stopOrCloseWhileTheWorkerWaitsForABox_data() {
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("stop") << false;
    QTest::newRow("close") << true;
  }
  void stopOrCloseWhileTheWorkerWaitsForABox() {
    QFETCH(bool, closeWindow);
    RecordingPrompter prompter;
    CGuiMessageSink sink(prompter);
    // Declared before the document, so it is destroyed after it and also covers a hang in the
    // document's destructor.
    const Watchdog watchdog(20);

    auto doc = std::make_unique<WaitingDoc>(prompter, sink);
    QStringList log;
    auto view = std::make_unique<RecordingView>(*doc, QStringLiteral("view"), log);
    // The view must not close the engine itself; the stop or the destruction under test has to end
    // the search.
    view->closeOnFinish = false;
    doc->Edited().SetLookIn(tree_.path());
    QVERIFY(doc->StartSearch());
    WaitForPendingMessage(sink);
    QCOMPARE(sink.PendingCount(), 1);
    QVERIFY(!doc->answered);

    if (closeWindow) {
      view->Detach();
      view.reset();
      doc.reset();
    } else {
      // No event loop runs during this call, so the box cannot be shown meanwhile. Stopping must
      // release the waiting worker by itself, or the two threads would wait for each other until
      // the watchdog ends the program.
      QVERIFY(doc->StopSearch());
      QVERIFY(!doc->IsSearching());
    }
    // The box still reaches the user once the event loop runs again.
    QTRY_COMPARE(prompter.messages, QStringList{QStringLiteral("message from the worker")});
    QCOMPARE(sink.PendingCount(), 0);
  }

  void workerWaitsUntilTheBoxIsClosed() {
    RecordingPrompter prompter;
    CGuiMessageSink sink(prompter);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
      sink.Show(QStringLiteral("seen"), MessageKind::Information);
      returned = true;
    });
    WaitForPendingMessage(sink);
    // Leaves a Show that wrongly returns early some time to set the flag before it is tested.
    QThread::msleep(50);
    QVERIFY(!returned);
    // This check runs the event loop while it waits, which lets the sink hand the box to the
    // prompter; the prompter answers at once and the worker goes on.
    QTRY_VERIFY(returned.load());
    worker.join();
    QCOMPARE(prompter.messages, QStringList{QStringLiteral("seen")});
  }

 private:
  QTemporaryDir settingsDir_;
  QTemporaryDir tree_;
};

WINDOW_TEST_MAIN(DocumentTest)
#include "document_test.moc"
