/*
 * Runs a list of image files through one worker thread and keeps the list's states and counters.
 * StartBatch resets them, wires the worker's events to the Handle methods and starts it; from then
 * on the worker asks for each file, and the handlers answer by writing into the thread object
 * (SourceFile, OverwriteMode, IgnoreErrors) or by calling Cancel. CurrentIndex ties each event to
 * its item, so the next-file event has to come before the others for that file. HandleFinish
 * closes the batch by clearing processing_, which StartBatch, the date setters and WaitUntilIdle
 * test.
 */
#include "batch_controller.h"

#include <QCoreApplication>

#include "image_processor_thread.h"
#include "image_tool.h"
#include "source_paths.h"
#include "translation_hook.h"

namespace {

// The texts keep the line ends they are catalogued with; message boxes here
// take LF.
QString WithLineFeeds(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace

TBatchController::TBatchController(TBatchPrompter& prompter, TBatchView* view) : prompter_(prompter), view_(view) {}

// The event callbacks capture this, so the worker has to be gone before the controller is.
TBatchController::~TBatchController() {
  // The worker's destructor terminates it and waits for its file to end.
  worker_.reset();
}

void TBatchController::AddPath(const QString& path) {
  // Nothing here looks for duplicates: a file added twice gets two items and is processed twice.
  source_paths::Collect(path, ScanRecursively, nullptr, [this](const QString& file) {
    Items.push_back(TBatchItem{file, fsPending, {}});
  });
}

void TBatchController::SetKeepCreatedDate(bool value) {
  KeepCreatedDate = value;
  // processing_ is set only once worker_ exists, so the pointer can be used without a null test.
  // Between batches the field alone is enough, because StartBatch copies it into the new worker.
  if (processing_) worker_->KeepCreatedDate = value;
}

void TBatchController::SetKeepModifiedDate(bool value) {
  KeepModifiedDate = value;
  if (processing_) worker_->KeepModifiedDate = value;
}

void TBatchController::AddPaths(const QStringList& paths) {
  for (const QString& path : paths) AddPath(path);
}

void TBatchController::SetItemState(int index, int state) {
  // An index outside the list, such as the -1 before the first file, is ignored, and the view is
  // not told.
  if (index < 0 || index >= static_cast<int>(Items.size())) return;
  Items[static_cast<size_t>(index)].State = state;
  if (view_ != nullptr) view_->ItemStateChanged(index, state);
}

// The tool is taken by value, so it is destroyed when the call returns false.
bool TBatchController::StartBatch(std::unique_ptr<TImageTool> tool) {
  if (Processing()) return false;
  if (Items.empty()) {
    if (!Silent()) {
      prompter_.ShowMessage(pkInformation, TranslateText("fmain.snoimagestoprocess", "No images to process."), pbOk);
    }
    return false;
  }
  // One before the first item, because HandleNextFile increments before it reads.
  CurrentIndex = -1;
  ProcessedCount = 0;
  FailedCount = 0;
  SkippedCount = 0;
  CountAtStart = static_cast<int>(Items.size());
  // Items done in an earlier batch become pending again, so a second start processes the whole
  // list.
  for (TBatchItem& item : Items) {
    item.State = fsPending;
    item.ErrorMessage.clear();
  }
  if (view_ != nullptr) view_->BatchStarting();

  // The last batch's worker has run its finishing event (or was
  // terminated); it ends at most after the file it was saving.
  worker_.reset();
  // The old worker was reset first, as a plain assignment would build the new one while the old
  // one still existed.
  worker_ = std::make_unique<TImageProcessorThread>(std::move(tool));
  TImageProcessorThread* thread = worker_.get();
  thread->OnStart = [this](TImageProcessorThread& t) { HandleStart(t); };
  thread->OnNextFile = [this](TImageProcessorThread& t) { HandleNextFile(t); };
  thread->OnTargetFileExists = [this](TImageProcessorThread& t) { HandleTargetFileExists(t); };
  thread->OnFileProcessed = [this](TImageProcessorThread& t) { HandleFileProcessed(t); };
  thread->OnPeekNextFile = [this](TImageProcessorThread& t) { HandlePeekNextFile(t); };
  thread->OnFinish = [this](TImageProcessorThread& t) { HandleFinish(t); };
  thread->KeepCreatedDate = KeepCreatedDate;
  thread->KeepModifiedDate = KeepModifiedDate;
  // A silent run stops at an existing target, so it need not decode first.
  thread->CheckTargetFirst = Silent();
  // Set before Start so that the handlers, and anything they call, already find the batch running.
  processing_ = true;
  thread->Start();
  return true;
}

void TBatchController::CancelBatch() {
  if (processing_) worker_->Cancel();
}

void TBatchController::TerminateBatch() {
  if (!processing_) return;
  // worker_ is kept here and not reset, since its destructor would wait for the file being saved.
  worker_->Terminate();
  processing_ = false;
}

// Sleeps between events instead of spinning. The batch's own events are dispatched here too, and
// HandleFinish is what normally ends the loop.
void TBatchController::WaitUntilIdle() {
  while (Processing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A RunFailed that is already set skips the batch. If StartBatch refuses, for instance on an empty
// list, WaitUntilIdle returns at once and the result is true, as nothing failed.
bool TBatchController::RunCommandLineBatch(std::unique_ptr<TImageTool> tool) {
  if (!RunFailed) {
    StartBatch(std::move(tool));
    WaitUntilIdle();
  }
  return !RunFailed || SilentMode;
}

void TBatchController::HandleStart(TImageProcessorThread& /*thread*/) {
  if (view_ != nullptr) view_->BatchStarted();
}

void TBatchController::HandleNextFile(TImageProcessorThread& thread) {
  ++CurrentIndex;
  if (CurrentIndex >= 0 && CurrentIndex < static_cast<int>(Items.size())) {
    thread.SourceFile = Items[static_cast<size_t>(CurrentIndex)].Path;
  } else {
    // Past the last item there is no file to hand out, and cancelling is how the worker learns
    // that the list is finished.
    thread.Cancel();
  }
}

void TBatchController::HandlePeekNextFile(TImageProcessorThread& thread) {
  // With CurrentIndex at -1 this would be 0, the first file, so the test below also asks for a
  // current file. An empty string means that there is no next one.
  const size_t next = static_cast<size_t>(CurrentIndex + 1);
  thread.NextSourceFile = CurrentIndex >= 0 && next < Items.size() ? Items[next].Path : QString();
}

void TBatchController::HandleTargetFileExists(TImageProcessorThread& thread) {
  if (Silent()) {
    // A silent run cannot ask, so the first existing target fails the run and stops it.
    RunFailed = true;
    ReportSilentFailure(thread.SourceFile, FormatText(TranslateText("fmain.sdestinationexistssilent",
                                                                    "Destination file name already exists: %s"),
                                                      {thread.TargetFile}));
    thread.Cancel();
    return;
  }
  // An answer given for all files stays in the thread's OverwriteMode and is not asked for again
  // in this batch.
  if (thread.OverwriteMode == owYesToAll || thread.OverwriteMode == owNoToAll) return;
  const TPromptButton answer = prompter_.ShowMessage(pkWarning, OverwriteQuestionText(thread.TargetFile),
                                                     pbYes | pbNo | pbAbort | pbNoToAll | pbYesToAll);
  switch (answer) {
    case pbYes: thread.OverwriteMode = owYes; break;
    case pbNo:
    // Closing the box without a button counts as No: the file is left alone and the batch goes on.
    case pbCancel: thread.OverwriteMode = owNo; break;
    case pbNoToAll: thread.OverwriteMode = owNoToAll; break;
    case pbYesToAll: thread.OverwriteMode = owYesToAll; break;
    default:
      // Abort makes a "--process" run count as failed, so RunCommandLineBatch returns false and
      // the window stays open.
      if (ProcessMode) RunFailed = true;
      thread.Cancel();
      break;
  }
}

void TBatchController::HandleFileProcessed(TImageProcessorThread& thread) {
  const int count = static_cast<int>(Items.size());
  // Integer percent of the files finished: after the third of 8 files, 3 * 100 / 8 gives 37.
  if (view_ != nullptr && count > 0) view_->ProgressChanged((CurrentIndex + 1) * 100 / count);
  switch (thread.Result) {
    case prProcessed:
      ++ProcessedCount;
      SetItemState(CurrentIndex, fsDone);
      break;
    case prFailed:
      ++FailedCount;
      // The message is stored before SetItemState notifies the view, so the view can already read
      // it from the item.
      if (CurrentIndex >= 0 && CurrentIndex < count)
        Items[static_cast<size_t>(CurrentIndex)].ErrorMessage = thread.ErrorMessage;
      SetItemState(CurrentIndex, fsFailed);
      break;
    // Skipped and cancelled files are not counted here; HandleFinish derives their number.
    default: SetItemState(CurrentIndex, fsSkipped); break;
  }
  if (thread.Result == prCancelled) thread.Cancel();
  if (thread.Result == prFailed && !thread.IgnoreErrors) PromptError(thread);
}

void TBatchController::PromptError(TImageProcessorThread& thread) {
  // Set before the question is asked, so a "--process" run counts as failed even if the user
  // chooses to continue.
  if (ProcessMode) RunFailed = true;
  if (Silent()) {
    ReportSilentFailure(thread.SourceFile, thread.ErrorMessage);
    thread.Cancel();
    return;
  }
  const TPromptButton answer = prompter_.ShowMessage(pkWarning, ErrorPromptText(thread.SourceFile, thread.ErrorMessage),
                                                     pbYes | pbAbort | pbYesToAll);
  // Any answer other than abort continues with the next file; Yes to all also silences the prompt
  // for later failures in this batch.
  if (answer == pbAbort) {
    thread.Cancel();
  } else if (answer == pbYesToAll) {
    thread.IgnoreErrors = true;
  }
}

void TBatchController::HandleFinish(TImageProcessorThread& thread) {
  if (view_ != nullptr) view_->BatchFinished();
  // Includes files that were never reached: with 10 at the start, 6 processed and 1 failed, 3 are
  // skipped. SummaryText reads this value, so it is computed before the messages.
  SkippedCount = CountAtStart - ProcessedCount - FailedCount;
  // A fatal error replaces the summary, and it is reported even when ShowFinishedMessage is off.
  if (thread.FatalError) {
    if (ProcessMode) RunFailed = true;
    if (Silent()) {
      ReportSilentFailure(thread.SourceFile, thread.FatalMessage);
    } else {
      prompter_.ShowMessage(pkError, thread.FatalMessage, pbOk);
    }
  } else if (ShowFinishedMessage && !Silent()) {
    prompter_.ShowMessage(FailedCount > 0 ? pkWarning : pkInformation, SummaryText(), pbOk);
  }
  // Cleared last, so no new batch can start and WaitUntilIdle does not return while a closing
  // message is still open.
  processing_ = false;
}

void TBatchController::ReportSilentFailure(const QString& file, const QString& reason) {
  // One line each, whatever line breaks the message has.
  QString line = reason.simplified();
  // The path is put in front after simplified(), which would otherwise collapse repeated spaces
  // inside it.
  if (!file.isEmpty()) line = file + QStringLiteral(": ") + line;
  prompter_.ReportFailure(line);
}

QString TBatchController::SummaryText() const {
  QStringList lines;
  // The empty string makes a blank line between the heading and the counts. Lines for skipped and
  // failed files appear only when their count is above zero.
  lines << TranslateText("fmain.sfinishedprocessing", "Finished processing images.") << QString()
        << FormatText(TranslateText("fmain.sfilesprocessed", "%s file(s) processed."),
                      {QString::number(ProcessedCount)});
  if (SkippedCount > 0) {
    lines << FormatText(TranslateText("fmain.sfilesskipped", "%s file(s) skipped."), {QString::number(SkippedCount)});
  }
  if (FailedCount > 0) {
    lines << FormatText(TranslateText("fmain.sfilesfailed", "%s file(s) failed!"), {QString::number(FailedCount)});
  }
  return lines.join(QLatin1Char('\n')).trimmed();
}

QString TBatchController::OverwriteQuestionText(const QString& targetFile) {
  return TranslateText("fmain.sdestinationexists", "Destination file name already exists, overwrite it?") +
         QStringLiteral("\n\n") + targetFile;
}

QString TBatchController::ErrorPromptText(const QString& sourceFile, const QString& errorMessage) {
  // The conversion runs on the finished text, so CRLF pairs inside errorMessage become LF as well.
  return WithLineFeeds(
      FormatText(TranslateText("fmain.serrorprocessing",
                               "An error occurred while processing an image:\r\n%s\r\n\r\nError: %s\r\n\r\n"
                               "Continue processing remaining images?"),
                 {sourceFile, errorMessage}));
}
