/*
 * Leads the user through name, contents and location and turns the answers into search criteria.
 * RunSearchWizard() builds a CSearchWiz around a copy of the caller's state, and the pages reach
 * that copy through sheet_->State(). QWizard drives them: initializePage() loads the state into
 * the controls, while validatePage() (Next or Finish) and cleanupPage() (Back) save the controls
 * back. The location page also updates locationChoice on a click, because its save() takes the
 * choice from the state and not from the radio buttons.
 */
#include "wizards/search_wizard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

#include "app/prompter.h"
#include "criteria/criteria_page_tools.h"
#include "wizards/expr_wizard.h"
#include "dialogs/folder_browser.h"
#include "walk/local_drives.h"
#include "store/recent_list.h"
#include "dialogs/small_widgets.h"

namespace {

constexpr int kPictureSize = 48;

// The page's picture on the left, its controls on the right.
QVBoxLayout* PictureLayout(QWizardPage* page, QStyle::StandardPixmap picture) {
  // The layout installs itself on the page, so the page must not have one yet. Callers add their
  // controls to the returned column, which takes the spare width.
  auto* outer = new QHBoxLayout(page);
  auto* image = new QLabel(page);
  image->setPixmap(page->style()->standardIcon(picture).pixmap(kPictureSize, kPictureSize));
  image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  outer->addWidget(image);
  auto* column = new QVBoxLayout;
  outer->addLayout(column, 1);
  return column;
}

// "Exemples :" and a two-column table of example and meaning.
QWidget* Examples(QWidget* parent, const std::vector<std::pair<QString, QString>>& rows) {
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Exemples :"), box), 0, 0, 1, 2);
  int row = 1;
  for (const auto& [example, meaning] : rows) {
    grid->addWidget(new QLabel(example, box), row, 0, Qt::AlignTop);
    grid->addWidget(WrappedLabel(meaning, box), row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  return box;
}

// history is a function and not a list, so each drop-down asks for the entries of that moment.
// Until then the list is empty, which is why pages set the text with setEditText() and not by
// index.
RefillComboBox* HistoryCombo(QWidget* parent, RecentList& (*history)(), bool withFixed) {
  auto* box = new RefillComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->beforePopup = [box, history, withFixed] {
    // The typed text survives the refill.
    const QString text = box->currentText();
    // clear() empties the edit field too, and adding to an empty list puts the first entry into
    // it, so the text has to be set back after both.
    box->clear();
    box->addItems(history().Entries(withFixed));
    box->setEditText(text);
  };
  return box;
}

// How a drive shows in the list: its mount point ("/" for the root), after
// the volume's label when it has one ("CLE_USB (/media/cle)").
QString DriveCaption(const QString& root) {
  // A closing slash is dropped, so "/media/cle/" becomes "/media/cle"; the length test spares "/",
  // which would otherwise end up empty.
  const QString mountPoint = root.size() > 1 && root.endsWith(u'/') ? root.chopped(1) : root;
  // displayName() falls back to the root path for a volume without a name. The test below drops a
  // label equal to the path, giving "/home" and not "/home (/home)".
  const QString label = QStorageInfo(root).displayName();
  if (label.isEmpty() || label == mountPoint || label == root) return mountPoint;
  // Both values go in with one arg() call: with two chained calls, a "%2" inside the label would
  // itself be replaced.
  return QStringLiteral("%1 (%2)").arg(label, mountPoint);
}

}  // namespace

// Looks at the first entry alone, after checking that there is one. kOneDrive is never returned:
// the criteria hold a drive as a look-in folder like any other, so it reads as kOneFolder.
int LocationChoiceFor(const SearchCriteria& criteria) {
  return !criteria.LookInList.isEmpty() && criteria.LookInList.first() == LocalDrivesItem() ? kAllLocalDrives
                                                                                            : kOneFolder;
}

void ApplyLocation(SearchCriteria& criteria, int choice, const QString& drive_root, const QString& folder_text) {
  switch (choice) {
    case kAllLocalDrives: criteria.LookInList = QStringList{LocalDrivesItem()}; break;
    case kOneDrive: criteria.SetLookIn(drive_root); break;
    default: criteria.SetLookIn(folder_text); break;
  }
}

bool RunSearchWizard(CPrompter& prompter, QWidget* parent, SearchWizardState& state) {
  CSearchWiz sheet(prompter, parent, state);
  if (prompter.Exec(sheet) != QDialog::Accepted) return false;
  state = sheet.Result();
  return true;
}

// --- CSearchWizFilename ----------------------------------------------------------

CSearchWizFilename::CSearchWizFilename(CSearchWiz* sheet) : QWizardPage(sheet), sheet_(sheet) {
  setTitle(QStringLiteral("Nom du fichier"));
  QVBoxLayout* column = PictureLayout(this, QStyle::SP_FileIcon);
  auto* question = new QLabel(QStringLiteral("Quel est le nom du fichier à rechercher ?"), this);
  name_ = HistoryCombo(this, &RecentFileNames, true);
  name_->setObjectName(QStringLiteral("fileName"));
  question->setBuddy(name_);
  NameField(name_, question->text());
  column->addWidget(question);
  column->addWidget(name_);
  column->addWidget(
      WrappedLabel(QStringLiteral("Entrez le nom entier ou une partie du nom. Le nom est comparé sans tenir compte du "
                                  "dossier du fichier."),
                   this));
  column->addWidget(
      Examples(this, {{QStringLiteral("MonDoc"), QStringLiteral("trouve les noms qui contiennent « MonDoc »")},
                      {QStringLiteral("Mon.*Doc"),
                       QStringLiteral("trouve les noms qui contiennent « Mon » suivi plus loin de « Doc »")},
                      {QStringLiteral("^MonDoc"), QStringLiteral("trouve les noms qui commencent par « MonDoc »")}}));
  column->addStretch();
}

// Runs when the page is entered going forward. Coming Back from the next page does not call it,
// and the box then still shows what was typed.
void CSearchWizFilename::initializePage() { name_->setEditText(sheet_->State().criteria.namePattern); }

void CSearchWizFilename::save() { sheet_->State().criteria.namePattern = name_->currentText(); }

bool CSearchWizFilename::validatePage() {
  save();
  return true;
}

void CSearchWizFilename::cleanupPage() { save(); }

// --- CSearchWizContents ----------------------------------------------------------

CSearchWizContents::CSearchWizContents(CSearchWiz* sheet) : QWizardPage(sheet), sheet_(sheet) {
  setTitle(QStringLiteral("Contenu du fichier"));
  QVBoxLayout* column = PictureLayout(this, QStyle::SP_FileDialogContentsView);
  column->addWidget(
      WrappedLabel(QStringLiteral("Faut-il aussi rechercher un texte dans le contenu du fichier ?"), this));
  no_ = new QRadioButton(QStringLiteral("&Non, rechercher simplement dans le nom du fichier"), this);
  yes_ = new QRadioButton(QStringLiteral("&Oui, rechercher dans le contenu du fichier"), this);
  no_->setObjectName(QStringLiteral("contentsNo"));
  yes_->setObjectName(QStringLiteral("contentsYes"));
  auto* group = new QButtonGroup(this);
  group->addButton(no_);
  group->addButton(yes_);
  column->addWidget(no_);
  column->addWidget(yes_);
  auto* question = new QLabel(QStringLiteral("Quel texte le fichier doit-il contenir ?"), this);
  text_ = HistoryCombo(this, &RecentContains, true);
  text_->setObjectName(QStringLiteral("containingText"));
  question->setBuddy(text_);
  NameField(text_, question->text());
  column->addWidget(question);
  column->addWidget(text_);
  column->addWidget(Examples(
      this, {{QStringLiteral("facture"), QStringLiteral("trouve les fichiers dont une ligne contient « facture »")},
             {QStringLiteral("^Total"), QStringLiteral("trouve les fichiers dont une ligne commence par « Total »")}}));
  column->addWidget(WrappedLabel(
      QStringLiteral("Rechercher dans le contenu prend plus de temps : chaque fichier dont le nom convient "
                     "est lu en entier."),
      this));
  column->addStretch();
  // Unlike toggled, clicked is not emitted by setChecked(), so loading the page does not run
  // onChoice() while the controls are half set.
  connect(no_, &QRadioButton::clicked, this, &CSearchWizContents::onChoice);
  connect(yes_, &QRadioButton::clicked, this, &CSearchWizContents::onChoice);
}

void CSearchWizContents::initializePage() {
  const SearchCriteria& criteria = sheet_->State().criteria;
  // Both buttons are set because an exclusive group ignores unchecking its checked button. With
  // Yes showing and containingEnabled false, this call has no effect, and checking No is what
  // clears Yes.
  yes_->setChecked(criteria.containingEnabled);
  no_->setChecked(!criteria.containingEnabled);
  text_->setEnabled(criteria.containingEnabled);
  text_->setEditText(criteria.containingText);
}

void CSearchWizContents::onChoice() {
  sheet_->State().criteria.containingEnabled = yes_->isChecked();
  text_->setEnabled(yes_->isChecked());
}

// The text is stored whatever the answer, so choosing No and later Yes does not lose it;
// containingEnabled alone carries the answer.
void CSearchWizContents::save() {
  sheet_->State().criteria.containingEnabled = yes_->isChecked();
  sheet_->State().criteria.containingText = text_->currentText();
}

bool CSearchWizContents::validatePage() {
  save();
  return true;
}

// Back calls this on the page being left, and a later Next runs initializePage() again. Without
// the save, that reload would bring back the old text.
void CSearchWizContents::cleanupPage() { save(); }

// --- CSearchWizLocation ----------------------------------------------------------

CSearchWizLocation::CSearchWizLocation(CSearchWiz* sheet) : QWizardPage(sheet), sheet_(sheet) {
  setTitle(QStringLiteral("Emplacement du fichier"));
  QVBoxLayout* column = PictureLayout(this, QStyle::SP_DirIcon);

  allDrives_ = new QRadioButton(QStringLiteral("&Tous les disques durs locaux"), this);
  drive_ = new QRadioButton(QStringLiteral("&Lecteur précis (ex. /, /home, etc.)"), this);
  folder_ = new QRadioButton(QStringLiteral("&Dossier précis (ex. /etc, /home/moi/Documents, etc.)"), this);
  allDrives_->setObjectName(QStringLiteral("allDrives"));
  drive_->setObjectName(QStringLiteral("oneDrive"));
  folder_->setObjectName(QStringLiteral("oneFolder"));
  auto* where = new QButtonGroup(this);
  where->addButton(allDrives_, kAllLocalDrives);
  where->addButton(drive_, kOneDrive);
  where->addButton(folder_, kOneFolder);

  drives_ = new QComboBox(this);
  drives_->setObjectName(QStringLiteral("driveList"));
  drives_->setAccessibleName(QStringLiteral("Lecteur"));
  // The refill that HistoryCombo() installs is replaced just below, because addItems() cannot give
  // the entries an icon; its other settings stay in force.
  folderBox_ = HistoryCombo(this, &RecentFolders, false);
  folderBox_->setObjectName(QStringLiteral("folder"));
  NameField(folderBox_, QStringLiteral("Dossier"));
  // The folder list carries a folder picture on every entry.
  folderBox_->beforePopup = [this] {
    const QString text = folderBox_->currentText();
    folderBox_->clear();
    const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    for (const QString& entry : RecentFolders().Entries(false)) folderBox_->addItem(icon, entry);
    folderBox_->setEditText(text);
  };
  browse_ = new QPushButton(QStringLiteral("&Parcourir..."), this);
  browse_->setObjectName(QStringLiteral("browse"));

  column->addWidget(allDrives_);
  column->addWidget(drive_);
  auto* driveRow = new QHBoxLayout;
  driveRow->addSpacing(20);
  driveRow->addWidget(drives_, 1);
  column->addLayout(driveRow);
  column->addWidget(folder_);
  auto* folderRow = new QHBoxLayout;
  folderRow->addSpacing(20);
  folderRow->addWidget(folderBox_, 1);
  folderRow->addWidget(browse_);
  column->addLayout(folderRow);

  subYes_ = new QRadioButton(QStringLiteral("&Oui, aussi rechercher dans les sous-répertoires"), this);
  subNo_ = new QRadioButton(QStringLiteral("&Non, ne rechercher que dans ce répertoire"), this);
  subYes_->setObjectName(QStringLiteral("subfoldersYes"));
  subNo_->setObjectName(QStringLiteral("subfoldersNo"));
  // Two groups keep the two questions apart: the five radio buttons share one parent, and without
  // groups a subfolder answer would clear the location choice.
  auto* sub = new QButtonGroup(this);
  sub->addButton(subYes_);
  sub->addButton(subNo_);
  column->addSpacing(6);
  column->addWidget(subYes_);
  column->addWidget(subNo_);

  start_ =
      new QCheckBox(QStringLiteral("&Lancer la recherche automatiquement en cliquant sur le bouton Terminer"), this);
  start_->setObjectName(QStringLiteral("startAutomatically"));
  column->addSpacing(6);
  column->addWidget(start_);
  column->addWidget(
      WrappedLabel(QStringLiteral("Conseil : plus l'emplacement est précis, plus la recherche est rapide. « Tous les "
                                  "disques durs locaux » parcourt chaque disque monté, par exemple / et /home."),
                   this));
  column->addStretch();

  // The id is dropped, and onChoice() reads the buttons instead. The subfolder buttons and the
  // start box have no handler; save() picks them up when the page is left or Browse is pressed.
  connect(where, &QButtonGroup::idClicked, this, [this] { onChoice(); });
  connect(browse_, &QPushButton::clicked, this, &CSearchWizLocation::onBrowse);
}

void CSearchWizLocation::fillDriveList() {
  // load() runs again on re-entry and after Browse, and a second fill would double the entries. A
  // drive mounted after the first fill therefore does not appear in this wizard.
  if (drivesFilled_) return;
  drivesFilled_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QIcon icon = QFileIconProvider().icon(QAbstractFileIconProvider::Drive);
  // The unchanged root travels as item data, and save() reads that instead of the caption, which
  // may carry a label.
  for (const QString& root : ListLocalDrives(false)) drives_->addItem(icon, DriveCaption(root), root);
  QApplication::restoreOverrideCursor();
}

// Works from the state and not from the buttons, so callers must set locationChoice first.
void CSearchWizLocation::applyEnables() {
  const int choice = sheet_->State().locationChoice;
  drives_->setEnabled(choice == kOneDrive);
  folderBox_->setEnabled(choice == kOneFolder);
  browse_->setEnabled(choice == kOneFolder);
}

void CSearchWizLocation::onChoice() {
  sheet_->State().locationChoice = allDrives_->isChecked() ? kAllLocalDrives
                                   : drive_->isChecked()   ? kOneDrive
                                                           : kOneFolder;
  applyEnables();
}

void CSearchWizLocation::load() {
  SearchWizardState& state = sheet_->State();
  // The drive list is short and read from the mount table, so it is filled
  // here rather than at its first drop-down: the kept drive shows at once.
  fillDriveList();
  // The index may come from an earlier run with more drives. An index of 3 with three entries (0
  // to 2) gives -1, no selection, and save() then passes an empty root.
  drives_->setCurrentIndex(state.driveIndex >= 0 && state.driveIndex < drives_->count() ? state.driveIndex : -1);
  start_->setChecked(state.startAutomatically);
  subYes_->setChecked(state.criteria.searchSubfolders);
  subNo_->setChecked(!state.criteria.searchSubfolders);
  // The kept choice gives way to what the criteria show. LocationChoiceFor() has no answer for a
  // drive, so choosing a drive, then Back and Next, returns to the folder choice.
  state.locationChoice = LocationChoiceFor(state.criteria);
  allDrives_->setChecked(state.locationChoice == kAllLocalDrives);
  folder_->setChecked(state.locationChoice == kOneFolder);
  if (state.locationChoice == kOneFolder) folderBox_->setEditText(state.criteria.GetLookInText(true));
  applyEnables();
}

void CSearchWizLocation::save() {
  SearchWizardState& state = sheet_->State();
  state.driveIndex = drives_->currentIndex();
  state.startAutomatically = start_->isChecked();
  state.criteria.searchSubfolders = subYes_->isChecked();
  // Both the drive and the folder text are passed; locationChoice decides which one counts.
  ApplyLocation(state.criteria, state.locationChoice, drives_->currentData().toString(), folderBox_->currentText());
}

void CSearchWizLocation::onBrowse() {
  // load() at the end rewrites the controls from the state, so an unsaved drive, subfolder or
  // start setting would be lost. Saving also makes the typed folder the starting point for
  // browsing.
  save();
  // Trailing slashes and spaces are cut one at a time: "/home/moi/ " becomes "/home/moi/" and then
  // "/home/moi". A lone "/" stays, as the loop stops at one character.
  QString start = sheet_->State().criteria.GetLookInText(false);
  while (start.size() > 1 && (start.endsWith(u'/') || start.endsWith(u' '))) start.chop(1);
  const QString chosen = BrowseForFolder(sheet_->Prompts(), this, start);
  if (chosen.isEmpty()) return;
  // The chosen folder as the only one, even when its name holds a ";".
  sheet_->State().criteria.LookInList = QStringList{NormaliseLookInFolder(chosen)};
  load();
}

void CSearchWizLocation::initializePage() { load(); }

// Finish comes through here as well, which makes this save the last one before RunSearchWizard()
// reads Result().
bool CSearchWizLocation::validatePage() {
  save();
  return true;
}

void CSearchWizLocation::cleanupPage() { save(); }

// --- CSearchWiz ------------------------------------------------------------------

CSearchWiz::CSearchWiz(CPrompter& prompter, QWidget* parent, const SearchWizardState& state)
    : QWizard(parent), prompter_(prompter), state_(state) {
  setWindowTitle(QStringLiteral("SearchWiz"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, true);  // the first page offers Next only
  SetWizardButtonTexts(this);
  filename_ = new CSearchWizFilename(this);
  contents_ = new CSearchWizContents(this);
  location_ = new CSearchWizLocation(this);
  // The pages do not override nextId(), so Next moves to the next higher id: 0, 1, 2. No id lies
  // above kLocationPage, so that page offers Finish. The number given to a new page decides its
  // place.
  setPage(kFilenamePage, filename_);
  setPage(kContentsPage, contents_);
  setPage(kLocationPage, location_);
  setStartId(kFilenamePage);
  // Room for the wrapped hints of every page.
  setMinimumSize(620, 460);
}
