// TImageProcessorThread: converts the files of one batch on a worker thread.
// It asks its owner for each file through events and never touches the
// owner's state otherwise: every event runs on the thread that created the
// object (the window's thread, or the main thread of the command line) while
// the worker waits, so the public fields below need no locks. The owner's
// thread must keep dispatching Qt events while a batch runs.
//
// Execute() runs the same body on the calling thread with the events called
// directly, for owners that have no event loop to spare.
//
// Like a thread marked to free itself, a started thread deletes itself
// (deleteLater on the owner's thread) once its body has ended, together with
// the tool when it owns it; an owner forgets it in OnFinish.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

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

class TImageProcessorThread : public QThread {
 public:
  using TEvent = std::function<void(TImageProcessorThread&)>;

  TImageProcessorThread(TImageTool* tool, bool ownsTool);
  ~TImageProcessorThread() override;

  // Read by the worker between steps; set from the owner's thread at any
  // time, hence atomic.
  std::atomic<bool> Cancelled{false};
  TImageTool* Tool;
  bool OwnsTool;
  TEvent OnStart;
  TEvent OnFinish;
  TEvent OnNextFile;
  TEvent OnTargetFileExists;
  TEvent OnFileProcessed;
  // The owner may change these while the batch runs; they apply from the
  // next file on.
  std::atomic<bool> KeepCreatedDate{false};
  std::atomic<bool> KeepModifiedDate{false};
  QString SourceFile;
  QString TargetFile;
  bool IgnoreErrors = false;
  int OverwriteMode = owNotAsked;
  int Result = prNone;
  QString ErrorMessage;
  QString FatalMessage;
  bool FatalError = false;

  void Cancel() { Cancelled = true; }
  // Asks the thread to stop after the file in progress; every later event is
  // skipped, so the owner may go away right after calling it.
  void Terminate() { requestInterruption(); }
  bool Terminated() const { return isInterruptionRequested(); }

  // The thread body, run on the calling thread.
  void Execute();

  // Waits until every started thread has ended and has been deleted,
  // dispatching events meanwhile so that threads still waiting on an event
  // can finish. For the end of the program.
  static void WaitForAllThreads();

 protected:
  void run() override;

 private:
  // Runs `event` on the owner's thread and waits for it; an exception it
  // raises is raised again here, on the worker.
  void Fire(const TEvent& event);
  int ProcessFile();
};
