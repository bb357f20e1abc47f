/*
 * Asks through a message box or, without a display, writes the text to stderr and answers pbCancel
 * at once. One table in the box version maps prompt buttons to toolkit buttons, and it is read
 * forwards to build the box and backwards to translate the click.
 */
#include "message_box_prompter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>

#include "files/file_system.h"

TPromptButton TMessageBoxPrompter::ShowMessage(TPromptKind kind, const QString& text, unsigned buttons) {
  // A button needs a row here to be shown or returned; a bit in the mask without a row is dropped
  // silently.
  static const struct {
    TPromptButton button;
    QMessageBox::StandardButton standard;
  } kButtons[] = {
      {pbOk, QMessageBox::Ok},         {pbYes, QMessageBox::Yes},         {pbNo, QMessageBox::No},
      {pbAbort, QMessageBox::Abort},   {pbNoToAll, QMessageBox::NoToAll}, {pbYesToAll, QMessageBox::YesToAll},
      {pbCancel, QMessageBox::Cancel},
  };
  QMessageBox::StandardButtons standard_buttons;
  for (const auto& entry : kButtons) {
    if ((buttons & entry.button) != 0) standard_buttons |= entry.standard;
  }
  const QMessageBox::Icon icon = kind == pkError     ? QMessageBox::Critical
                                 : kind == pkWarning ? QMessageBox::Warning
                                                     : QMessageBox::Information;
  QMessageBox box(icon, QCoreApplication::applicationName(), text, standard_buttons, parent_);
  const int chosen = box.exec();
  for (const auto& entry : kButtons) {
    if (chosen == entry.standard) return entry.button;
  }
  // A result that matches no row becomes pbCancel, even if that button was not offered, so callers
  // have to handle it.
  return pbCancel;
}

TPromptButton TStderrPrompter::ShowMessage(TPromptKind /*kind*/, const QString& text, unsigned /*buttons*/) {
  std::fprintf(stderr, "%s\n", file_system::EncodePath(text).constData());
  return pbCancel;
}

void TStderrPrompter::ReportFailure(const QString& line) {
  std::fprintf(stderr, "scalora: %s\n", file_system::EncodePath(line).constData());
  std::fflush(stderr);
}
