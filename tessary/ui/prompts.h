// Every question the program asks the user (message boxes, input boxes, file
// and colour pickers), the clipboard and every shell open go through this
// interface. The program uses QtPrompts; tests hand in one that answers from a
// script, so no test races a modal loop.
// Texts passed here use "\n" line breaks.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace tessary {

class Prompts {
 public:
  enum class Icon { None, Information, Exclamation, Critical, Question };
  enum class Buttons { Ok, YesNo, YesNoCancel };
  enum class Answer { Ok, Yes, No, Cancel };

  virtual ~Prompts() = default;

  virtual Answer MessageBox(QWidget* parent, const QString& text, const QString& title, Buttons buttons, Icon icon) = 0;
  // An input box. Cancel answers the empty text, as the original did.
  virtual QString InputBox(QWidget* parent, const QString& prompt, const QString& title,
                           const QString& preset = {}) = 0;
  // File pickers: the chosen path, or empty when cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filters) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filters) = 0;
  // Colour picker: the chosen colour, nothing when cancelled.
  virtual std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial,
                                             const QList<QColor>& custom_colours) = 0;

  // Clipboard text with the platform's line ends.
  virtual QString ClipboardText() = 0;
  virtual void SetClipboardText(const QString& text) = 0;
  // May fail on a desktop (another program holds the selection): the old
  // text then stays. Callers that must know of new copies watch
  // ClipboardChanges() instead of relying on the clipboard being empty.
  virtual void ClearClipboard() = 0;
  // Grows by one whenever the clipboard's contents change by someone else's
  // hand (a copy in any program, this one's included), never by this
  // program's own ClearClipboard().
  virtual quint64 ClipboardChanges() const = 0;

  // The shell's default action on a local file or an address; failures are
  // not reported.
  virtual void OpenUrl(const QString& file_or_url) = 0;
};

// The real dialogs, clipboard and desktop services.
class QtPrompts : public Prompts {
 public:
  // Starts watching the clipboard: create it after the application object.
  QtPrompts();
  ~QtPrompts() override;
  Answer MessageBox(QWidget* parent, const QString& text, const QString& title, Buttons buttons, Icon icon) override;
  QString InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& preset) override;
  QString OpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filters) override;
  QString SaveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filters) override;
  std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial,
                                     const QList<QColor>& custom_colours) override;
  QString ClipboardText() override;
  void SetClipboardText(const QString& text) override;
  void ClearClipboard() override;
  quint64 ClipboardChanges() const override { return clipboard_changes_; }
  void OpenUrl(const QString& file_or_url) override;

 private:
  std::unique_ptr<QObject> watch_;  // the clipboard connection lives as long as this object
  quint64 clipboard_changes_ = 0;
  bool clearing_ = false;
};

}  // namespace tessary
