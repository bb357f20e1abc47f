// A small main window for the preview and wizard tests: a real text box and a
// real preview browser behind the PostWindow interface, scripted prompts, and
// a record of what the window was asked to do.
#pragma once

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "error_report.h"
#include "line_breaks.h"
#include "post_window.h"
#include "preview_browser.h"
#include "../scripted_prompts.h"
#include "settings.h"

namespace tessary {

// Scripted prompts whose input box can stay open for a while, running the
// event loop as a real modal box does.
class WaitingPrompts : public ScriptedPrompts {
 public:
  QString InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& preset) override {
    // The wait comes before the scripted answer is taken, so timers and queued calls run while the
    // box counts as open. At 0 the event loop is not entered here.
    if (input_open_ms > 0) QTest::qWait(input_open_ms);
    return ScriptedPrompts::InputBox(parent, prompt, title, preset);
  }
  int input_open_ms = 0;
};

class StandInPostWindow : public QWidget, public PostWindow {
 public:
  explicit StandInPostWindow(const QString& folder) : folder_(folder), browser_(prompts_) {
    auto* layout = new QVBoxLayout(this);
    // The first page added becomes the current one, so the window starts on the editor.
    stack_.addWidget(&text_);
    stack_.addWidget(&browser_);
    layout->addWidget(&stack_);
    // Sets the title directly rather than through SetCaption, so captions starts empty and holds
    // only later changes.
    setWindowTitle(AppCaption());
    resize(500, 400);
  }

  QString PostText() const override { return ToCrLf(text_.toPlainText()); }
  void SetPostText(const QString& crlf_text) override { text_.setPlainText(ToEditorText(crlf_text)); }
  // textCursor() returns a copy, but inserting through it edits the shared document. Selected text
  // is replaced; with no selection the text goes in at the caret.
  void ReplaceSelection(const QString& crlf_text) override { text_.textCursor().insertText(ToEditorText(crlf_text)); }
  void MoveCaretToEnd() override { text_.moveCursor(QTextCursor::End); }
  void SetPostEnabled(bool enable) override { text_.setEnabled(enable); }
  // Starts true and turns false only through ClearChanged; editing the text does not set it again.
  bool IsChanged() const override { return changed_; }
  void ClearChanged() override { changed_ = false; }
  void SetInterface(bool enable, bool copy_preview) override {
    // Flags are recorded as digits: enable true with copy_preview false appends "1,0".
    interface_calls.append(QStringLiteral("%1,%2").arg(enable).arg(copy_preview));
  }
  QString Caption() const override { return windowTitle(); }
  void SetCaption(const QString& caption) override {
    setWindowTitle(caption);
    captions.append(caption);
  }
  QString AppCaption() const override { return QStringLiteral("Hollowbrook Tessary 0.9 Beta"); }
  void RestoreWindow() override { ++restores; }
  bool IsMinimized() const override { return false; }
  QString ProgramFolder() const override { return folder_; }
  const TessarySettings& Settings() const override { return settings; }
  Prompts& prompts() override { return prompts_; }
  void ReportCurrentError(const QString& label) override {
    // current_exception() yields the exception being handled, so this must be called from inside a
    // catch block. Label "Open" with error number 5 is recorded as "Open 5".
    const ErrorInfo error = ErrorFromException(std::current_exception());
    errors.append(QStringLiteral("%1 %2").arg(label).arg(error.number));
  }
  QWidget* widget() override { return this; }
  void ShowPreviewPage(const QString& html_path) override {
    browser_.ShowPage(html_path);
    stack_.setCurrentWidget(&browser_);
  }
  void ShowEditorPage() override { stack_.setCurrentWidget(&text_); }
  // Derived from the stack's current page, so there is no separate flag to keep in step with the
  // two Show methods.
  bool IsPreviewShowing() const override { return stack_.currentWidget() == &browser_; }
  void SetAutoEntryRunning(bool running) override { auto_running_ = running; }
  bool IsAutoEntryRunning() const override { return auto_running_; }
  void SetCloseHandler(std::function<void()> handler) override { close_handler_ = std::move(handler); }

  QPlainTextEdit& Text() { return text_; }
  PreviewBrowser& Browser() { return browser_; }
  WaitingPrompts& Scripted() { return prompts_; }
  // Closing the widget does not run the handler; a test calls this instead. The handler stays set
  // afterwards, and with none set nothing happens.
  void RunCloseHandler() {
    if (close_handler_) close_handler_();
  }

  TessarySettings settings;
  QStringList interface_calls;
  QStringList captions;
  QStringList errors;
  int restores = 0;

 private:
  QString folder_;
  // Declaration order matters: browser_ is constructed from prompts_. Destruction runs in reverse,
  // so both pages detach from stack_ before it goes, and no Qt parent tries to delete these
  // members.
  WaitingPrompts prompts_;
  QStackedWidget stack_;
  QPlainTextEdit text_;
  PreviewBrowser browser_;
  bool changed_ = true;
  bool auto_running_ = false;
  std::function<void()> close_handler_;
};

// Writes a text file (creating its folder) for a test's program folder.
inline void WriteFixture(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // WriteOnly truncates, so writing the same path again replaces the earlier content.
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

}  // namespace tessary
