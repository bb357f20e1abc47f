// The two seams between the batch logic and whatever shows it. The window
// implements them with message boxes and widgets; the command line with
// stderr and nothing; the tests with recorders. Both are called on the
// thread that owns the batch, never on the worker.
#pragma once

#include <QString>

enum TPromptKind : int { pkInformation, pkWarning, pkError };

// Buttons of a prompt; a set of them is or-ed together.
enum TPromptButton : unsigned {
  pbOk = 1u << 0,
  pbYes = 1u << 1,
  pbNo = 1u << 2,
  pbAbort = 1u << 3,
  pbNoToAll = 1u << 4,
  pbYesToAll = 1u << 5,
  pbCancel = 1u << 6,  // also the answer when the box is closed without a button
};

class TBatchPrompter {
 public:
  virtual ~TBatchPrompter() = default;
  // Shows `text` as a message box of `kind` with `buttons` and returns the
  // button chosen.
  virtual TPromptButton ShowMessage(TPromptKind kind, const QString& text, unsigned buttons) = 0;
  // A silent run shows no box but names each failure, one line per file
  // with the reason, for the log of the script that ran it.
  virtual void ReportFailure(const QString& /*line*/) {}
};

// Widget updates around a batch; every method defaults to nothing.
class TBatchView {
 public:
  virtual ~TBatchView() = default;
  // The batch is about to start: controls disabled, progress 0 and shown,
  // every item pending.
  virtual void BatchStarting() {}
  // The worker runs: the big button becomes the cancel button.
  virtual void BatchStarted() {}
  virtual void ItemStateChanged(int /*index*/, int /*state*/) {}
  virtual void ProgressChanged(int /*percent*/) {}
  // The worker is done: controls back, progress 100 and its hide timer.
  virtual void BatchFinished() {}
};
