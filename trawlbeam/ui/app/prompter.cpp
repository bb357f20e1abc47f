/*
 * Puts each question to the user as a modal Qt dialog: a call builds the dialog, blocks in its
 * event loop and hands the choice back as a plain value. Nothing is kept between calls, so their
 * order does not matter. Cancelling comes back as an empty string, nullopt or a button, depending
 * on the return type. OwnerOr supplies an owner when parent is null, except in ConfirmTrash and
 * PrintPreview, which pass parent on as given.
 */
#include "app/prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Information: break;
  }
  return QMessageBox::Information;
}

// The active window is itself null when none of the program's windows has the focus; the dialog
// then opens without an owner.
QWidget* OwnerOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

}  // namespace

void CDialogPrompter::Message(QWidget* parent, const QString& text, MessageKind kind, const QString* caption) {
  QMessageBox box(IconOf(kind), caption ? *caption : QString::fromUtf8(kAppTitle), text, QMessageBox::Ok,
                  OwnerOr(parent));
  box.exec();
}

QMessageBox::StandardButton CDialogPrompter::Ask(QWidget* parent, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, MessageKind kind) {
  // A plain question shows the question mark; Warning and Error keep their own icon.
  QMessageBox box(kind == MessageKind::Information ? QMessageBox::Question : IconOf(kind), QString::fromUtf8(kAppTitle),
                  text, buttons, OwnerOr(parent));
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool CDialogPrompter::ConfirmTrash(QWidget* parent, const QString& question) {
  // No is the default button, so pressing Enter at once answers No, and so does closing the box.
  return QMessageBox::question(parent, QStringLiteral("Confirmer la suppression"), question,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString CDialogPrompter::OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) {
  return QFileDialog::getOpenFileName(OwnerOr(parent), caption, dir, filter);
}

QString CDialogPrompter::SaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                      const QString& filter, QString* selectedFilter, const QString& defaultSuffix,
                                      bool confirmOverwrite) {
  QFileDialog dialog(OwnerOr(parent), caption, path, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(defaultSuffix);
  // Qt's option is the negative one, hence the inversion: confirmOverwrite true sets it to false.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  if (selectedFilter && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
  // Returning here leaves selectedFilter as the caller set it; it is rewritten only after an
  // accepted choice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().constFirst();
}

QString CDialogPrompter::FolderName(QWidget* parent, const QString& caption, const QString& start) {
  return QFileDialog::getExistingDirectory(OwnerOr(parent), caption, start);
}

std::optional<QColor> CDialogPrompter::Color(QWidget* parent, const QColor& initial) {
  const QColor chosen = QColorDialog::getColor(initial, OwnerOr(parent));
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

std::optional<QFont> CDialogPrompter::Font(QWidget* parent, const QFont& initial) {
  bool ok = false;
  // On cancel getFont still returns a usable font, the initial one, so ok alone tells the two
  // cases apart.
  const QFont chosen = QFontDialog::getFont(&ok, initial, OwnerOr(parent), QString(),
                                            QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
  if (!ok) return std::nullopt;
  return chosen;
}

bool CDialogPrompter::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

int CDialogPrompter::Exec(QDialog& dialog) { return dialog.exec(); }

void CDialogPrompter::PrintPreview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
  QPrintPreviewDialog dialog(&printer, parent);
  // Capturing paint by reference holds because exec returns before paint goes out of scope. The
  // signal comes again whenever the preview must be rebuilt, so paint has to be able to draw the
  // whole job repeatedly.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&paint](QPrinter* target) { paint(target); });
  dialog.exec();
}
