// The "Basic" criteria page: file name, containing text, one look-in text
// and the subfolders switch, with the search wizard.
#pragma once

#include "criteria/criteria_sheet.h"
#include "wizards/search_wizard.h"

class CRecentCombo;
class QCheckBox;
class QPushButton;

class CBasicSearch : public CSearchPropertyPage {
  Q_OBJECT

 public:
  // The controls' identifiers, which the layout rules name.
  enum ControlId : int {
    kFileNameBox = 1011,
    kContainingSwitch = 1030,
    kContainingBox = 1058,
    kWizardButton = 1048,
    kLookInBox = 1057,
    kBrowseButton = 1029,
    kSubfoldersSwitch = 1024,
  };

  CBasicSearch();

  bool Exchange(bool save) override;

  CRecentCombo* FileName() const { return fileName_; }
  QCheckBox* ContainingSwitch() const { return containingSwitch_; }
  CRecentCombo* Containing() const { return containing_; }
  CRecentCombo* LookIn() const { return lookIn_; }
  QPushButton* WizardButton() const { return wizard_; }
  QPushButton* BrowseButton() const { return browse_; }
  QCheckBox* Subfolders() const { return subfolders_; }

 private:
  void Browse();
  void RunWizard();

  CRecentCombo* fileName_;
  QCheckBox* containingSwitch_;
  CRecentCombo* containing_;
  QPushButton* wizard_;
  CRecentCombo* lookIn_;
  QPushButton* browse_;
  QCheckBox* subfolders_;
  // Kept for the life of the page; its start-automatically flag starts set.
  SearchWizardState wizardState_;
};
