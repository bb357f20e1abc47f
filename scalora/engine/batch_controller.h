// TBatchController: the owner's side of a batch, without widgets. It keeps
// the list of source files with their states, the counters, the command-line
// modes and RunFailed, starts and cancels the TImageProcessorThread and
// answers its five events: the next file, the overwrite question, the error
// prompt, the per-file result and the closing summary. The main window and
// the display-less command line both drive the same object, so they behave
// alike; what is shown goes through the injected TBatchPrompter and the
// optional TBatchView.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

#include "batch_prompter.h"

class TImageProcessorThread;
class TImageTool;

// The state of a list item (its state image in the window).
enum TFileState : int { fsPending = 0, fsDone = 1, fsFailed = 2, fsSkipped = 3 };

struct TBatchItem {
  QString Path;
  int State = fsPending;
  // Why the file failed (state fsFailed); empty otherwise.
  QString ErrorMessage;
};

class TBatchController {
 public:
  explicit TBatchController(TBatchPrompter& prompter, TBatchView* view = nullptr);
  // Terminates a running batch (its remaining events are skipped) and waits
  // for the worker to end the file in progress.
  ~TBatchController();
  TBatchController(const TBatchController&) = delete;
  TBatchController& operator=(const TBatchController&) = delete;

  // Command-line switches and the failure flag of a process run.
  bool ProcessMode = false;
  bool SilentMode = false;
  bool RunFailed = false;
  // The options of the window that the batch reads.
  bool ScanRecursively = false;
  bool ShowFinishedMessage = true;
  bool KeepCreatedDate = false;
  bool KeepModifiedDate = false;

  // The window's option toggles, applied at once: a running batch copies
  // the date options of the next files from here.
  void SetScanRecursively(bool value) { ScanRecursively = value; }
  void SetShowFinishedMessage(bool value) { ShowFinishedMessage = value; }
  void SetKeepCreatedDate(bool value);
  void SetKeepModifiedDate(bool value);

  // A deque: a list of 100,000 files grows without ever moving the entries
  // already there (no long pause while a big folder is being added).
  std::deque<TBatchItem> Items;
  int CurrentIndex = -1;
  int CountAtStart = 0;
  int ProcessedCount = 0;
  int FailedCount = 0;
  int SkippedCount = 0;

  // Appends what each path stands for (source_paths.h): a file as given, a
  // folder's files of known extensions (into subfolders when
  // ScanRecursively is on), nothing for anything else.
  void AddPath(const QString& path);
  void AddPaths(const QStringList& paths);

  // From StartBatch until the batch's finishing event has run, or until
  // TerminateBatch.
  bool Processing() const { return processing_; }
  // Starts a batch over Items with `tool`, which the thread owns. False
  // when nothing was started: a batch is running, or the list is empty
  // (after "No images to process." unless the run is silent).
  bool StartBatch(std::unique_ptr<TImageTool> tool);
  // The cancel action: the file in progress completes, no other starts.
  void CancelBatch();
  // The window is closing: the worker stops after its file, unseen; the
  // batch counts as over at once. The worker is waited for when the next
  // batch starts or the controller goes.
  void TerminateBatch();
  // Dispatches events on this thread until no batch is running.
  void WaitUntilIdle();

  // The batch a "--process" start runs. True when the program should end
  // now; false when a failed, non-silent run keeps the window open so the
  // user can see the marked list.
  bool RunCommandLineBatch(std::unique_ptr<TImageTool> tool);
  // 1 only after a failed silent process run.
  int ExitCode() const { return ProcessMode && SilentMode && RunFailed ? 1 : 0; }

  QString SummaryText() const;
  static QString OverwriteQuestionText(const QString& targetFile);
  static QString ErrorPromptText(const QString& sourceFile, const QString& errorMessage);

 private:
  bool Silent() const { return ProcessMode && SilentMode; }
  void SetItemState(int index, int state);

  void HandleStart(TImageProcessorThread& thread);
  void HandleNextFile(TImageProcessorThread& thread);
  void HandlePeekNextFile(TImageProcessorThread& thread);
  void HandleTargetFileExists(TImageProcessorThread& thread);
  void HandleFileProcessed(TImageProcessorThread& thread);
  void HandleFinish(TImageProcessorThread& thread);
  void PromptError(TImageProcessorThread& thread);

  // A failed file of a silent run, for the log of the script that ran it.
  void ReportSilentFailure(const QString& file, const QString& reason);

  TBatchPrompter& prompter_;
  TBatchView* view_;
  // The worker of the running batch, or of the last one until it is
  // replaced: it is never deleted while its thread runs.
  std::unique_ptr<TImageProcessorThread> worker_;
  bool processing_ = false;
};
