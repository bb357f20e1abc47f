#include "dialogs/configuration_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/prompter.h"
#include "document/quorvel_doc.h"
#include "store/settings_store.h"
#include "criteria/criteria_settings.h"

CConfigurationDialog::CConfigurationDialog(SearchCriteria& criteria, QWidget* parent)
    : QDialog(parent), criteria_(criteria) {
  setWindowTitle(QStringLiteral("Configuration"));
  auto* eol = new QGroupBox(QStringLiteral("Autre identifiant EOL corrects"), this);
  eolUnixCheck = new QCheckBox(QStringLiteral("&Unix (LF)"), eol);
  eolMacCheck = new QCheckBox(QStringLiteral("&Mac (CR)"), eol);
  auto* eolLayout = new QVBoxLayout(eol);
  eolLayout->addWidget(eolUnixCheck);
  eolLayout->addWidget(eolMacCheck);

  auto* remember = new QGroupBox(QStringLiteral("Se souvenir de"), this);
  rememberOptionsCheck = new QCheckBox(QStringLiteral("&Options/Configuration"), remember);
  rememberWindowSizeCheck = new QCheckBox(QStringLiteral("Taille de la &fenêtre, position && police"), remember);
  auto* rememberLayout = new QVBoxLayout(remember);
  rememberLayout->addWidget(rememberOptionsCheck);
  rememberLayout->addWidget(rememberWindowSizeCheck);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CConfigurationDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CConfigurationDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(eol);
  layout->addWidget(remember);
  layout->addWidget(buttons);

  eolUnixCheck->setChecked(criteria_.EOLUnix);
  eolMacCheck->setChecked(criteria_.EOLMac);
  rememberOptionsCheck->setChecked(settings::Read(settings::kRememberOptions));
  rememberWindowSizeCheck->setChecked(settings::Read(settings::kRememberWindowSize));
}

void CConfigurationDialog::accept() {
  criteria_.EOLUnix = eolUnixCheck->isChecked();
  criteria_.EOLMac = eolMacCheck->isChecked();
  settings::Write(settings::kRememberOptions, rememberOptionsCheck->isChecked());
  settings::Write(settings::kRememberWindowSize, rememberWindowSizeCheck->isChecked());
  if (rememberOptionsCheck->isChecked()) SaveCriteriaOptions(criteria_);
  QDialog::accept();
}

void RunConfiguration(CQuorvelDoc& doc, QWidget* parent) {
  SearchCriteria copy = doc.Edited();
  CConfigurationDialog dialog(copy, parent);
  if (doc.Prompts().Exec(dialog) != QDialog::Accepted) return;
  SearchCriteria& current = doc.Edited();
  if (copy.EOLUnix != current.EOLUnix || copy.EOLMac != current.EOLMac) {
    if (doc.Controller().Results().Count() > 0) {
      doc.Prompts().ShowMessage(parent, QString::fromUtf8(kEolChangedMessage), MessageKind::Information);
    }
  }
  current = copy;
}
