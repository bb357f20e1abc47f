#include "post_text_edit.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tessary {

PostTextEdit::PostTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setUndoRedoEnabled(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(false);
  connect(document(), &QTextDocument::contentsChange, this, [this](int at, int removed, int added) {
    // The document may count its final paragraph end in the change; the
    // text added is read only from what exists.
    QTextCursor cursor(document());
    const int end = document()->characterCount() - 1;
    cursor.setPosition(std::min(at, end));
    cursor.setPosition(std::min(at + added, end), QTextCursor::KeepAnchor);
    QString inserted = cursor.selectedText();
    inserted.replace(QChar::ParagraphSeparator, QChar(u'\n'));
    inserted.replace(QChar::LineSeparator, QChar(u'\n'));
    emit Edited(at, removed, inserted);
  });
}

bool PostTextEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The text box would claim Ctrl+Z, Ctrl+C and the like for its own
    // editing; let them reach the menu shortcuts instead.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::ControlModifier) {
      event->ignore();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void PostTextEdit::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (mods == Qt::ControlModifier) {
    ctrl_flag_ = true;
    if (on_ctrl_key && on_ctrl_key(event->key())) {
      event->accept();
      return;
    }
  }
  if (ctrl_flag_ && !event->text().isEmpty()) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void PostTextEdit::keyReleaseEvent(QKeyEvent* event) {
  ctrl_flag_ = false;
  QPlainTextEdit::keyReleaseEvent(event);
}

}  // namespace tessary
