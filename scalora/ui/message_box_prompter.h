// The window's prompter: each prompt of the batch and of the window is a
// modal message box with the same texts, icon and buttons. Tests put a
// scripted TBatchPrompter in its place.
#pragma once

#include "batch_prompter.h"

class QWidget;

class TMessageBoxPrompter : public TBatchPrompter {
 public:
  explicit TMessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}

  TPromptButton ShowMessage(TPromptKind kind, const QString& text, unsigned buttons) override;

 private:
  QWidget* parent_;
};

// Without a display a message box cannot be shown; its text goes to stderr
// and the box counts as closed. Failures go to stderr as
// "scalora: FILE: REASON", file names with their bytes as on disk.
class TStderrPrompter : public TBatchPrompter {
 public:
  TPromptButton ShowMessage(TPromptKind kind, const QString& text, unsigned buttons) override;
  void ReportFailure(const QString& line) override;
};
