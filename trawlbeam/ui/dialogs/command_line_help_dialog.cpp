#include "dialogs/command_line_help_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cli/command_line_help.h"

CCommandLineHelpDialog::CCommandLineHelpDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(command_line_help::kCaption));
  auto* layout = new QVBoxLayout(this);
  for (const QString& line : command_line_help::Lines()) {
    auto* label = new QLabel(line, this);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
  }
  auto* buttons = new QDialogButtonBox(this);
  launchButton = buttons->addButton(QString::fromUtf8(command_line_help::kLaunchButton), QDialogButtonBox::AcceptRole);
  closeButton = buttons->addButton(QString::fromUtf8(command_line_help::kCloseButton), QDialogButtonBox::RejectRole);
  launchButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CCommandLineHelpDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CCommandLineHelpDialog::reject);
  layout->addSpacing(8);
  layout->addWidget(buttons);
}
