// The search wizard: three pages (the file name, whether to look inside the
// files, where to search) that fill a copy of the criteria for a beginner.
//
// The Basic criteria page keeps one SearchWizardState between runs: before
// each run it copies the document's criteria into state.criteria; after
// Finish it takes state.criteria back and, when state.startAutomatically is
// set, tells the form to start the search. The sheet works on a copy of the
// state, so Cancel changes nothing.
#pragma once

#include <QComboBox>
#include <QString>
#include <QWizard>
#include <QWizardPage>

#include <functional>

#include "criteria/search_criteria.h"

class CPrompter;
class QCheckBox;
class QPushButton;
class QRadioButton;

// Where the search runs.
enum SearchLocationChoice { kAllLocalDrives = 0, kOneDrive = 1, kOneFolder = 2 };

struct SearchWizardState {
  SearchCriteria criteria;
  int locationChoice = kOneFolder;  // recomputed from the criteria when the location page loads
  int driveIndex = 0;               // the entry chosen in the drive list, kept between runs
  bool startAutomatically = true;
};

// The location rules, free of widgets.
// The choice a set of criteria shows: every local drive when its first
// look-in folder is the local-drives entry, otherwise one folder.
int LocationChoiceFor(const SearchCriteria& criteria);
// Sets the look-in folders for a choice: every local drive; the root of the
// chosen drive (drive_root empty: nothing chosen, which gives the default
// folder); or the folders named in folder_text.
void ApplyLocation(SearchCriteria& criteria, int choice, const QString& drive_root, const QString& folder_text);

// Runs the wizard modally through prompter over state (its folder browser
// asks there too). Returns true when the user pressed Finish; state then
// holds the wizard's criteria, location choice, drive index and
// start-automatically flag.
bool RunSearchWizard(CPrompter& prompter, QWidget* parent, SearchWizardState& state);

// --- the pages ------------------------------------------------------------------

// A combo box that refills its list just before it drops down.
class RefillComboBox : public QComboBox {
 public:
  explicit RefillComboBox(QWidget* parent) : QComboBox(parent) {}
  std::function<void()> beforePopup;
  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};

class CSearchWiz;

class CSearchWizFilename : public QWizardPage {
  Q_OBJECT

 public:
  explicit CSearchWizFilename(CSearchWiz* sheet);
  void initializePage() override;
  bool validatePage() override;
  void cleanupPage() override;

  RefillComboBox* nameBox() const { return name_; }

 private:
  void save();

  CSearchWiz* sheet_;
  RefillComboBox* name_;
};

class CSearchWizContents : public QWizardPage {
  Q_OBJECT

 public:
  explicit CSearchWizContents(CSearchWiz* sheet);
  void initializePage() override;
  bool validatePage() override;
  void cleanupPage() override;

  QRadioButton* noButton() const { return no_; }
  QRadioButton* yesButton() const { return yes_; }
  RefillComboBox* textBox() const { return text_; }

 private:
  void save();
  void onChoice();

  CSearchWiz* sheet_;
  QRadioButton* no_;
  QRadioButton* yes_;
  RefillComboBox* text_;
};

class CSearchWizLocation : public QWizardPage {
  Q_OBJECT

 public:
  explicit CSearchWizLocation(CSearchWiz* sheet);
  void initializePage() override;
  bool validatePage() override;
  void cleanupPage() override;

  QRadioButton* allDrivesButton() const { return allDrives_; }
  QRadioButton* driveButton() const { return drive_; }
  QRadioButton* folderButton() const { return folder_; }
  QComboBox* driveList() const { return drives_; }
  RefillComboBox* folderBox() const { return folderBox_; }
  QPushButton* browseButton() const { return browse_; }
  QRadioButton* subfoldersYes() const { return subYes_; }
  QRadioButton* subfoldersNo() const { return subNo_; }
  QCheckBox* startBox() const { return start_; }

  // Copies the controls into the state.
  void save();
  // Copies the state into the controls.
  void load();

 private:
  void fillDriveList();
  void onChoice();
  void onBrowse();
  void applyEnables();

  CSearchWiz* sheet_;
  QRadioButton* allDrives_;
  QRadioButton* drive_;
  QRadioButton* folder_;
  QComboBox* drives_;
  RefillComboBox* folderBox_;
  QPushButton* browse_;
  QRadioButton* subYes_;
  QRadioButton* subNo_;
  QCheckBox* start_;
  bool drivesFilled_ = false;
};

class CSearchWiz : public QWizard {
  Q_OBJECT

 public:
  enum PageId { kFilenamePage = 0, kContentsPage = 1, kLocationPage = 2 };

  CSearchWiz(CPrompter& prompter, QWidget* parent, const SearchWizardState& state);

  CPrompter& Prompts() const { return prompter_; }
  SearchWizardState& State() { return state_; }
  const SearchWizardState& Result() const { return state_; }

  CSearchWizFilename* filenamePage() const { return filename_; }
  CSearchWizContents* contentsPage() const { return contents_; }
  CSearchWizLocation* locationPage() const { return location_; }

 private:
  CPrompter& prompter_;
  SearchWizardState state_;
  CSearchWizFilename* filename_;
  CSearchWizContents* contents_;
  CSearchWizLocation* location_;
};
