// The post text box. Its own undo is off and the standard editing shortcuts
// (Ctrl+Z/Y/X/C/V/A) are left to the window's Edit actions, so only the
// post's own history acts. While Ctrl is held no character is typed (no
// control characters end up in the post); Ctrl+B/U/I and Ctrl+Backspace are
// handed to the window.
//
// Every change of the text is also reported as the edit it was (where, how
// many characters went, what came in), so the window's history can store
// the edit instead of comparing whole texts: a keystroke in a long post then
// costs the keystroke.
#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace tessary {

class PostTextEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit PostTextEdit(QWidget* parent = nullptr);

  // Ctrl+key handled by the window (B, U, I, Backspace); return true when
  // it was handled.
  std::function<bool(int key)> on_ctrl_key;

  bool CtrlFlag() const { return ctrl_flag_; }

 signals:
  // `removed` characters at `at` were replaced by `inserted` (LF line
  // breaks, positions in the editor's text).
  void Edited(int at, int removed, const QString& inserted);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  bool ctrl_flag_ = false;
};

}  // namespace tessary
