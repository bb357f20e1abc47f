/*
 * Puts the program's questions to the user through Qt's modal dialogs and passes clipboard and
 * open requests on to the desktop. Each call stands alone and turns a Qt result into the neutral
 * answer that Prompts promises. The only lasting state is a counter of clipboard changes, fed by a
 * signal connection made in the constructor and held back by a flag while the program clears the
 * clipboard itself.
 */
#include "prompts.h"

#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace tessary {

QtPrompts::QtPrompts() : watch_(std::make_unique<QObject>()) {
  // On X11 Qt reports a new owner of the CLIPBOARD selection (another
  // program's copy) as dataChanged, through the XFixes owner notification.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    // watch_ is the context object of this connection: when it is destroyed along with the
    // QtPrompts, Qt drops the connection, so the lambda cannot run on a dead `this`.
    QObject::connect(clipboard, &QClipboard::dataChanged, watch_.get(), [this] {
      if (!clearing_) ++clipboard_changes_;
    });
  }
}

QtPrompts::~QtPrompts() = default;

Prompts::Answer QtPrompts::MessageBox(QWidget* parent, const QString& text, const QString& title, Buttons buttons,
                                      Icon icon) {
  if (QGuiApplication::platformName() == QLatin1String("minimal")) {
    // No display to show it on: the text still reaches the user.
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    // Nobody can answer here, so a question gets Cancel, which no caller can take for a Yes.
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
  QMessageBox box(parent);
  box.setWindowTitle(title);
  box.setText(text);
  switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Closing the box without a choice counts as the refusing answer: No where Cancel was not
    // offered, else Cancel.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
  }
}

QString QtPrompts::InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& preset) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, preset, &ok);
  // Accepting an empty field and cancelling give the caller the same empty text.
  return ok ? answer : QString();
}

QString QtPrompts::OpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filters) {
  return QFileDialog::getOpenFileName(parent, title, folder, filters);
}

QString QtPrompts::SaveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filters) {
  // The caller appends the extension itself, so the dialog must not.
  QFileDialog dialog(parent, title, folder, filters);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

std::optional<QColor> QtPrompts::ChooseColour(QWidget* parent, const QColor& initial,
                                              const QList<QColor>& custom_colours) {
  // Colours beyond the dialog's custom slots are dropped, and slots beyond the end of the list
  // keep what they held.
  for (int i = 0; i < custom_colours.size() && i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i, custom_colours.at(i));
  const QColor chosen = QColorDialog::getColor(initial, parent);
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

QString QtPrompts::ClipboardText() { return QGuiApplication::clipboard()->text(); }

// clearing_ stays false here, so the change this causes counts as a new copy, unlike one from
// ClearClipboard.
void QtPrompts::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void QtPrompts::ClearClipboard() {
  clearing_ = true;
  QGuiApplication::clipboard()->clear();
  clearing_ = false;
}

void QtPrompts::OpenUrl(const QString& file_or_url) {
  // A path must go through fromLocalFile: parsed as an address, "/tmp/a#1.html" would lose "#1" as
  // a fragment, and the drive letter of "C:/a.html" would be read as a scheme.
  const bool is_file = QFileInfo(file_or_url).isAbsolute() && !file_or_url.contains(QStringLiteral("://"));
  QDesktopServices::openUrl(is_file ? QUrl::fromLocalFile(file_or_url) : QUrl(file_or_url));
}

}  // namespace tessary
