#include "dialogs/clear_history_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui_message_sink.h"
#include "app/prompter.h"
#include "store/recent_list.h"
#include "store/settings_store.h"

CClearHistoryDialog::CClearHistoryDialog(CPrompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
  setWindowTitle(QStringLiteral("Effacer l'historique"));
  auto* question = new QLabel(QStringLiteral("Quelles listes de l'historique doivent être effacées ?"), this);
  fileCheck = new QCheckBox(QStringLiteral("&Fichier"), this);
  containingCheck = new QCheckBox(QStringLiteral("&Contenant"), this);
  folderCheck = new QCheckBox(QStringLiteral("&Dans"), this);
  for (QCheckBox* box : {fileCheck, containingCheck, folderCheck}) box->setChecked(true);
  clearButton = new QPushButton(QStringLiteral("&Supprimer l'historique"), this);
  closeButton = new QPushButton(QStringLiteral("Fermer"), this);
  closeButton->setDefault(true);
  connect(clearButton, &QPushButton::clicked, this, &CClearHistoryDialog::ClearChecked);
  connect(closeButton, &QPushButton::clicked, this, &CClearHistoryDialog::reject);

  auto* boxes = new QVBoxLayout;
  boxes->addWidget(question);
  boxes->addWidget(fileCheck);
  boxes->addWidget(containingCheck);
  boxes->addWidget(folderCheck);
  boxes->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(clearButton);
  buttons->addWidget(closeButton);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(boxes, 1);
  layout->addLayout(buttons);
}

void CClearHistoryDialog::ClearChecked() {
  QStringList sections;
  if (fileCheck->isChecked()) sections << QString::fromUtf8(settings::kRecentFileNameSection);
  if (containingCheck->isChecked()) sections << QString::fromUtf8(settings::kRecentContainsSection);
  if (folderCheck->isChecked()) sections << QString::fromUtf8(settings::kRecentFoldersSection);
  CGuiMessageSink messages(prompter_);
  RecentList::ClearHistory(sections, messages);
  accept();
}

void RunClearHistory(CPrompter& prompter, QWidget* parent) {
  CClearHistoryDialog dialog(prompter, parent);
  prompter.Exec(dialog);
  RecentFileNames().Reload();
  RecentContains().Reload();
  RecentFolders().Reload();
}
