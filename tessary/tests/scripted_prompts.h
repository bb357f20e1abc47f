// The prompt interface for tests: each question takes the next scripted
// answer (or a default when the script is empty) and is recorded, so a test
// states the answers up front and checks what was asked afterwards. The
// clipboard is a plain text member; shell opens are only recorded.
#pragma once

#include <QList>
#include <QQueue>

#include "prompts.h"

namespace tessary {

class ScriptedPrompts : public Prompts {
 public:
  struct Asked {
    QString kind;  // "message", "input", "open", "save", "colour"
    QString text;  // message text or prompt
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString preset;  // input preset, or the dialog's start folder
  };

  QQueue<Answer> message_answers;                // default: Ok / Cancel
  QQueue<QString> input_answers;                 // default: "" (Cancel)
  QQueue<QString> file_answers;                  // default: "" (cancelled)
  QQueue<std::optional<QColor>> colour_answers;  // default: cancelled
  QList<Asked> asked;
  QList<QList<QColor>> custom_colours_seen;
  QList<QString> opened;
  QString clipboard;
  int clipboard_writes = 0;
  quint64 clipboard_changes = 0;
  bool clear_fails = false;  // the desktop refused the clear: the text stays

  // Another program's copy.
  void Copy(const QString& text) {
    clipboard = text;
    ++clipboard_changes;
  }

  Answer MessageBox(QWidget*, const QString& text, const QString& title, Buttons buttons, Icon icon) override {
    asked.append({QStringLiteral("message"), text, title, buttons, icon, {}});
    if (!message_answers.isEmpty()) return message_answers.dequeue();
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
  QString InputBox(QWidget*, const QString& prompt, const QString& title, const QString& preset) override {
    asked.append({QStringLiteral("input"), prompt, title, Buttons::Ok, Icon::None, preset});
    return input_answers.isEmpty() ? QString() : input_answers.dequeue();
  }
  QString OpenFileName(QWidget*, const QString& title, const QString& folder, const QString& filters) override {
    asked.append({QStringLiteral("open"), filters, title, Buttons::Ok, Icon::None, folder});
    return file_answers.isEmpty() ? QString() : file_answers.dequeue();
  }
  QString SaveFileName(QWidget*, const QString& title, const QString& folder, const QString& filters) override {
    asked.append({QStringLiteral("save"), filters, title, Buttons::Ok, Icon::None, folder});
    return file_answers.isEmpty() ? QString() : file_answers.dequeue();
  }
  std::optional<QColor> ChooseColour(QWidget*, const QColor& initial, const QList<QColor>& custom) override {
    asked.append({QStringLiteral("colour"), initial.name(), {}, Buttons::Ok, Icon::None, {}});
    custom_colours_seen.append(custom);
    return colour_answers.isEmpty() ? std::nullopt : colour_answers.dequeue();
  }
  QString ClipboardText() override { return clipboard; }
  void SetClipboardText(const QString& text) override {
    clipboard = text;
    ++clipboard_writes;
    ++clipboard_changes;
  }
  void ClearClipboard() override {
    if (!clear_fails) clipboard.clear();
  }
  quint64 ClipboardChanges() const override { return clipboard_changes; }
  void OpenUrl(const QString& file_or_url) override { opened.append(file_or_url); }

  // The messages shown so far, in order.
  QStringList MessageTexts() const {
    QStringList texts;
    for (const Asked& a : asked)
      if (a.kind == QLatin1String("message")) texts.append(a.text);
    return texts;
  }
};

}  // namespace tessary
