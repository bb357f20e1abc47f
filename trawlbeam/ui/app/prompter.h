// Every message box, question (the trash confirmation among them), file or
// folder chooser, colour and font dialog, print preview and modal dialog of
// the window code goes through one CPrompter. The program makes a
// CDialogPrompter (real Qt dialogs) in main() and hands it to the
// application, which hands it to the main window; each search window's
// document keeps it for its frame and panes, and dialogs are given it by
// whoever opens them. A test hands in a prompter that answers directly
// instead of racing a modal event loop. Nothing here is process-wide.
#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "report/message_sink.h"

class QDialog;
class QPrinter;
class QWidget;

// The program's name, the caption of its message boxes.
inline constexpr const char* kAppTitle = "Trawlbeam";

class CPrompter {
 public:
  virtual ~CPrompter() = default;

  // A message box with one OK button. caption: null gives "Trawlbeam", an
  // empty string gives an empty caption.
  virtual void Message(QWidget* parent, const QString& text, MessageKind kind, const QString* caption) = 0;
  // A question with the given buttons; returns the button chosen (the
  // escape button when the box was closed).
  virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton, MessageKind kind) = 0;
  // Asks whether the files named in question go to the trash; true means
  // yes.
  virtual bool ConfirmTrash(QWidget* parent, const QString& question) = 0;
  // File choosers: the chosen path, or an empty string on cancel.
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
  // selectedFilter in: the filter entry to preselect; out: the chosen one.
  // defaultSuffix (without the dot) is added to a name typed without one.
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filter,
                               QString* selectedFilter, const QString& defaultSuffix, bool confirmOverwrite) = 0;
  // The folder chosen, starting at start, or an empty string on cancel.
  virtual QString FolderName(QWidget* parent, const QString& caption, const QString& start) = 0;
  virtual std::optional<QColor> Color(QWidget* parent, const QColor& initial) = 0;
  // Any font, scalable or not, is offered.
  virtual std::optional<QFont> Font(QWidget* parent, const QFont& initial) = 0;
  // Opens a file, folder or web address with the desktop's default program;
  // false when the desktop refused.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // Runs a modal dialog of the program and returns its result
  // (QDialog::Accepted or Rejected).
  virtual int Exec(QDialog& dialog) = 0;
  // Shows the print preview of a job; paint draws the job onto the printer
  // it is given.
  virtual void PrintPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;

  // Message with the program's caption.
  void ShowMessage(QWidget* parent, const QString& text, MessageKind kind = MessageKind::Information) {
    Message(parent, text, kind, nullptr);
  }
};

// The prompter the program uses: Qt's own dialogs.
class CDialogPrompter : public CPrompter {
 public:
  void Message(QWidget* parent, const QString& text, MessageKind kind, const QString* caption) override;
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton, MessageKind kind) override;
  bool ConfirmTrash(QWidget* parent, const QString& question) override;
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filter,
                       QString* selectedFilter, const QString& defaultSuffix, bool confirmOverwrite) override;
  QString FolderName(QWidget* parent, const QString& caption, const QString& start) override;
  std::optional<QColor> Color(QWidget* parent, const QColor& initial) override;
  std::optional<QFont> Font(QWidget* parent, const QFont& initial) override;
  bool OpenUrl(const QUrl& url) override;
  int Exec(QDialog& dialog) override;
  void PrintPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
};
