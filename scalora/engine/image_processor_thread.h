// TImageProcessorThread: converts the files of one batch on a worker thread.
// It asks its owner for each file through events and never touches the
// owner's state otherwise: every event runs on the thread that created the
// object (the window's thread, or the main thread of the command line) while
// the worker waits, so the public fields below need no locks of their own.
// The owner's thread must keep dispatching Qt events while a batch runs.
//
// The owner holds the object (TBatchController keeps it in a unique_ptr) and
// deletes it only after the worker has ended: Terminate() releases a worker
// that waits on an event and makes it skip every later one, so waiting for
// it afterwards never needs the owner's event loop.
//
// The worker uses the system's default thread stack (8 MiB on Linux
// distributions), more than large images need.
//
// Execute() runs the same body on the calling thread with the events called
// directly, for owners that have no event loop to spare.
//
// With a second core and an owner that answers OnPeekNextFile, the file
// after the current one is decoded and resized ahead, on a thread of the
// tool's pool, while the worker saves the current one. Nothing of it shows:
// its result (or its error) is taken only when that file's turn comes, the
// file is still the one named then and unchanged on disk; otherwise it is
// dropped and the file decoded as usual.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TImageTool;

// TImageProcessorThread::Result
enum TProcessResult : int {
  prNone = 0,
  prProcessed = 1,  // the file was written
  prSkipped = 2,    // the target existed and was kept
  prCancelled = 3,  // cancelled at the existence question
  prFailed = 4,     // an error was raised; ErrorMessage holds it
};

// TImageProcessorThread::OverwriteMode, the answer to the existence question.
enum TOverwriteMode : int {
  owNotAsked = 0,
  owYes = 1,
  owNo = 2,
  owYesToAll = 3,
  owNoToAll = 4,
};

class TImageProcessorThread {
 public:
  using TEvent = std::function<void(TImageProcessorThread&)>;

  explicit TImageProcessorThread(std::unique_ptr<TImageTool> tool);
  // Terminates and waits for a worker that is still running.
  ~TImageProcessorThread();
  TImageProcessorThread(const TImageProcessorThread&) = delete;
  TImageProcessorThread& operator=(const TImageProcessorThread&) = delete;

  // Runs Execute() on a worker thread of its own; once only.
  void Start();

  // Read by the worker between steps; set from the owner's thread at any
  // time, hence atomic.
  std::atomic<bool> Cancelled{false};
  const std::unique_ptr<TImageTool> Tool;
  TEvent OnStart;
  TEvent OnFinish;
  TEvent OnNextFile;
  TEvent OnTargetFileExists;
  TEvent OnFileProcessed;
  // Sets NextSourceFile to the file OnNextFile would give after the current
  // one, or clears it; changes nothing else.
  TEvent OnPeekNextFile;
  QString NextSourceFile;
  // The owner may change these while the batch runs; they apply from the
  // next file on.
  std::atomic<bool> KeepCreatedDate{false};
  std::atomic<bool> KeepModifiedDate{false};
  // Set before the start: the existence of the target is checked before
  // the file is decoded whenever its name does not depend on the picture
  // (a silent run, which stops at an existing target anyway). Otherwise the
  // file is decoded first, so a file that fails is reported as failed
  // before any question about its target.
  bool CheckTargetFirst = false;
  QString SourceFile;
  QString TargetFile;
  bool IgnoreErrors = false;
  int OverwriteMode = owNotAsked;
  int Result = prNone;
  QString ErrorMessage;
  QString FatalMessage;
  bool FatalError = false;

  void Cancel() { Cancelled = true; }
  // Asks the thread to stop after the file in progress. Every later event is
  // skipped, an event the worker waits for is given up (one that is running
  // on the owner's thread still ends first), so the owner may wait for the
  // worker right after calling it.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }

  // The thread body, run on the calling thread.
  void Execute();

 private:
  // Receives the worker's requests on the owner's thread.
  class THandOff : public QObject {
   public:
    explicit THandOff(TImageProcessorThread& owner) : owner_(owner) {}
    bool event(QEvent* event) override;

   private:
    TImageProcessorThread& owner_;
  };

  // Runs `event` on the owner's thread and waits for it; an exception it
  // raises is raised again here, on the worker.
  void Fire(const TEvent& event);
  // On the owner's thread: runs the event the worker waits for, if any.
  void RunPendingEvent();
  int ProcessFile();
  // The file decoded ahead, if any.
  struct TLookahead;
  // Starts decoding NextSourceFile ahead where that is possible.
  void StartLookahead();
  // The file decoded ahead for SourceFile, or null; drops any other.
  std::unique_ptr<TLookahead> TakeLookahead();
  // Decodes and resizes SourceFile into the tool, from `ahead` when that
  // still holds the file as it is.
  void LoadAndResize(std::unique_ptr<TLookahead> ahead);
  // Fires OnTargetFileExists when TargetFile exists; the result code that
  // ends the file, or prNone to go on.
  int AskAboutExistingTarget();

  // The thread that created the object: the events run there.
  const std::thread::id owner_;
  std::atomic<bool> terminated_{false};
  // The hand-off between the worker and the owner's thread, all under
  // `mutex_`: the event the worker waits for, whether it is running, and
  // what it raised.
  std::mutex mutex_;
  std::condition_variable event_done_;
  const TEvent* pending_ = nullptr;
  bool running_event_ = false;
  std::exception_ptr event_error_;
  THandOff hand_off_{*this};
  // Worker only: the files being decoded ahead, in the batch's order.
  std::deque<std::unique_ptr<TLookahead>> lookahead_;
  // A std::thread rather than a QThread: its start and join are plain
  // pthread calls, which thread checkers see.
  std::thread worker_;
};
