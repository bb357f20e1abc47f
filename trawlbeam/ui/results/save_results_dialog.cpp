#include "results/save_results_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "app/prompter.h"
#include "document/quorvel_doc.h"

namespace {

// The longest path the browse dialog starts from.
constexpr int kMaxPath = 260;

QString FilterEntry(int format) {
  const ExportFormatInfo& info = kExportFormats[static_cast<std::size_t>(format)];
  return QStringLiteral("%1 (*.%2)").arg(QString::fromUtf8(info.name), QString::fromUtf8(info.extension));
}

// How long an export runs before its progress dialog shows.
constexpr int kExportProgressDelayMs = 500;

// Runs job until it ends, the windows repainting meanwhile. Until the
// progress dialog shows, user input waits; then the dialog keeps it to itself
// (nothing can change the items under the job) and its "Annuler" cancels.
void WaitForExport(ExportJob& job, QEventLoop& loop, QWidget* parent) {
  QTimer::singleShot(kExportProgressDelayMs, &loop, &QEventLoop::quit);
  if (!job.Finished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (job.Finished()) return;
  QProgressDialog progress(QStringLiteral("Enregistrement des résultats..."), QStringLiteral("Annuler"), 0,
                           std::max(1, int(std::min<std::size_t>(job.ItemCount(), INT_MAX))), parent);
  progress.setWindowTitle(QStringLiteral("Enregistrer les résultats"));
  progress.setAccessibleName(QStringLiteral("Progression de l'enregistrement"));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.setMinimumDuration(0);
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&job] { job.Cancel(); });
  QTimer update;
  QObject::connect(&update, &QTimer::timeout, &progress,
                   [&] { progress.setValue(int(std::min<std::size_t>(job.ItemsDone(), INT_MAX))); });
  update.start(50);
  progress.show();
  while (!job.Finished()) loop.exec();
}

}  // namespace

QString CSaveResultsDialog::BrowseFilter() {
  QStringList entries;
  for (int format = 0; format < int(kExportFormats.size()); ++format) entries << FilterEntry(format);
  entries << QStringLiteral("All files (*)");
  return entries.join(QStringLiteral(";;"));
}

CSaveResultsDialog::CSaveResultsDialog(CPrompter& prompter, const ExportSettings& settings, bool hasSelection,
                                       QWidget* parent)
    : QDialog(parent), prompter_(prompter), settings_(settings) {
  setWindowTitle(QStringLiteral("Enregistrer les résultats"));

  clipboardRadio = new QRadioButton(QStringLiteral("&Presse-Papier"), this);
  fileRadio = new QRadioButton(QStringLiteral("&Fichier"), this);
  pathEdit = new QLineEdit(this);
  pathEdit->setAccessibleName(QStringLiteral("Fichier"));
  pathEdit->setMinimumWidth(260);
  browseButton = new QPushButton(QStringLiteral("&Parcourir..."), this);
  replaceRadio = new QRadioButton(QStringLiteral("&Remplacer le fichier"), this);
  appendRadio = new QRadioButton(QStringLiteral("&Ajouter au fichier"), this);
  formatCombo = new QComboBox(this);
  auto* formatLabel = new QLabel(QStringLiteral("F&ormat :"), this);
  formatLabel->setBuddy(formatCombo);
  formatCombo->setAccessibleName(QStringLiteral("Format"));
  allFilesRadio = new QRadioButton(QStringLiteral("&Tous les fichiers"), this);
  selectedRadio = new QRadioButton(QStringLiteral("Fichiers &sélectionnés"), this);
  fileLinesCheck = new QCheckBox(QStringLiteral("&Fichier"), this);
  contentsCheck = new QCheckBox(QStringLiteral("Con&tenu"), this);

  // Three separate radio groups: destination, file mode, which files.
  auto* destinationGroup = new QButtonGroup(this);
  destinationGroup->addButton(clipboardRadio);
  destinationGroup->addButton(fileRadio);
  auto* modeGroup = new QButtonGroup(this);
  modeGroup->addButton(replaceRadio);
  modeGroup->addButton(appendRadio);
  auto* filesGroup = new QButtonGroup(this);
  filesGroup->addButton(allFilesRadio);
  filesGroup->addButton(selectedRadio);

  auto* into = new QGroupBox(QStringLiteral("Enregistrer dans"), this);
  auto* intoLayout = new QGridLayout(into);
  intoLayout->addWidget(clipboardRadio, 0, 0, 1, 3);
  intoLayout->addWidget(fileRadio, 1, 0);
  intoLayout->addWidget(pathEdit, 1, 1);
  intoLayout->addWidget(browseButton, 1, 2);
  auto* modeRow = new QHBoxLayout;
  modeRow->addWidget(replaceRadio);
  modeRow->addWidget(appendRadio);
  modeRow->addStretch(1);
  intoLayout->addLayout(modeRow, 2, 1, 1, 2);
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(formatLabel);
  formatRow->addWidget(formatCombo, 1);
  intoLayout->addLayout(formatRow, 3, 1, 1, 2);

  auto* forWhich = new QGroupBox(QStringLiteral("Enregistrer pour"), this);
  auto* forLayout = new QVBoxLayout(forWhich);
  forLayout->addWidget(allFilesRadio);
  forLayout->addWidget(selectedRadio);

  auto* what = new QGroupBox(QStringLiteral("Enregistrer"), this);
  auto* whatLayout = new QVBoxLayout(what);
  whatLayout->addWidget(fileLinesCheck);
  whatLayout->addWidget(contentsCheck);

  auto* buttons = new QDialogButtonBox(this);
  saveButton = buttons->addButton(QStringLiteral("Enregistrer"), QDialogButtonBox::AcceptRole);
  cancelButton = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  saveButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSaveResultsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSaveResultsDialog::reject);

  auto* lower = new QHBoxLayout;
  lower->addWidget(forWhich, 1);
  lower->addWidget(what, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(into);
  layout->addLayout(lower);
  layout->addWidget(buttons);

  // Initial state from the settings.
  (settings_.replaceFile ? replaceRadio : appendRadio)->setChecked(true);
  if (settings_.path.isEmpty()) {
    const QString current = QDir::currentPath();
    if (current.size() > 2) {
      settings_.path = current + (current.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                       QStringLiteral("Contents.txt");
    }
  }
  pathEdit->setText(settings_.path);
  for (const ExportFormatInfo& info : kExportFormats) formatCombo->addItem(QString::fromUtf8(info.name));
  formatCombo->setCurrentIndex(settings_.format >= 0 && settings_.format < formatCombo->count() ? settings_.format
                                                                                                : -1);
  (settings_.allFiles ? allFilesRadio : selectedRadio)->setChecked(true);
  selectedRadio->setEnabled(hasSelection);
  fileLinesCheck->setChecked(settings_.writeFileLines);
  contentsCheck->setChecked(settings_.writeContents);
  contentsCheck->setEnabled(settings_.hadContaining);
  QRadioButton* destination = settings_.toClipboard ? clipboardRadio : fileRadio;
  destination->setChecked(true);
  UpdateDestination();
  destination->setFocus();

  connect(clipboardRadio, &QRadioButton::clicked, this, &CSaveResultsDialog::UpdateDestination);
  connect(fileRadio, &QRadioButton::clicked, this, &CSaveResultsDialog::UpdateDestination);
  connect(browseButton, &QPushButton::clicked, this, &CSaveResultsDialog::Browse);
}

void CSaveResultsDialog::UpdateDestination() {
  const bool toFile = !clipboardRadio->isChecked();
  pathEdit->setEnabled(toFile);
  browseButton->setEnabled(toFile);
  replaceRadio->setEnabled(toFile);
  appendRadio->setEnabled(toFile);
}

void CSaveResultsDialog::Browse() {
  const int format = formatCombo->currentIndex();
  if (format < 0) return;
  QString selectedFilter = FilterEntry(format);
  const QString chosen =
      prompter_.SaveFileName(this, QString(), pathEdit->text().left(kMaxPath), BrowseFilter(), &selectedFilter,
                             QString::fromUtf8(kExportFormats[static_cast<std::size_t>(format)].extension), true);
  if (!chosen.isEmpty()) pathEdit->setText(chosen);
}

void CSaveResultsDialog::accept() {
  settings_.toClipboard = clipboardRadio->isChecked();
  settings_.allFiles = allFilesRadio->isChecked();
  settings_.replaceFile = replaceRadio->isChecked();
  settings_.writeFileLines = fileLinesCheck->isChecked();
  settings_.writeContents = contentsCheck->isChecked();
  settings_.format = formatCombo->currentIndex() < 0 ? kExportText : formatCombo->currentIndex();
  settings_.path = pathEdit->text();
  QDialog::accept();
}

void SaveResults(CQuorvelDoc& doc, QWidget* parent) {
  ExportSettings& settings = doc.Export();
  const bool hasSelection = !doc.DisplayedEntries().empty();
  PrepareExportChoices(settings, hasSelection, doc.Edited().containingEnabled);

  CSaveResultsDialog dialog(doc.Prompts(), settings, hasSelection, parent);
  if (doc.Prompts().Exec(dialog) != QDialog::Accepted) return;
  settings = dialog.Settings();

  SearchController& controller = doc.Controller();
  const std::vector<ResultItem*> items =
      settings.allFiles ? controller.Results().CopyRange(0, controller.Results().Count()) : doc.DisplayedEntries();
  // The items stay as they are while the job reads them: the contents
  // pane's rescans wait.
  doc.HoldRescans(true);
  QEventLoop loop;
  ExportJob job(items, settings, controller.ContentsMatcher(), controller.Shown(),
                [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
  WaitForExport(job, loop, parent);
  doc.HoldRescans(false);
  if (job.Cancelled()) return;
  if (!job.ErrorText().isEmpty()) {
    doc.Prompts().ShowMessage(parent, job.ErrorText(), MessageKind::Error);
  } else if (settings.toClipboard) {
    QApplication::clipboard()->setText(job.TakeClipboardText());
  }
}
