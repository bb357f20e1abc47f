// The "Avancé" criteria page: file name and containing text with their
// expression wizards, the look-in folders (one folder or several), the size
// range in kilobytes and the modification dates.
#pragma once

#include "criteria/criteria_sheet.h"
#include "wizards/expr_wizard.h"

class CRecentCombo;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CAdvancedSearch : public CSearchPropertyPage {
  Q_OBJECT

 public:
  // The controls' identifiers, which the layout rules name.
  enum ControlId : int {
    kFileNameBox = 1011,
    kFileNameWizardButton = 1066,
    kContainingSwitch = 1030,
    kContainingBox = 1058,
    kContainingWizardButton = 1049,
    kLookInBox = 1057,
    kSubfoldersSwitch = 1024,
    kBrowseButton = 1029,
    kMultipleButton = 1118,
    kMinSizeSwitch = 1060,
    kMinSizeEdit = 1021,
    kMaxSizeSwitch = 1061,
    kMaxSizeEdit = 1022,
    kAfterSwitch = 1062,
    kAfterEdit = 1026,
    kBeforeSwitch = 1063,
    kBeforeEdit = 1068,
  };

  CAdvancedSearch();

  bool Exchange(bool save) override;

  CRecentCombo* FileName() const { return fileName_; }
  QPushButton* FileNameWizard() const { return fileNameWizard_; }
  QCheckBox* ContainingSwitch() const { return containingSwitch_; }
  CRecentCombo* Containing() const { return containing_; }
  QPushButton* ContainingWizard() const { return containingWizard_; }
  CRecentCombo* LookIn() const { return lookIn_; }
  QCheckBox* Subfolders() const { return subfolders_; }
  QPushButton* BrowseButton() const { return browse_; }
  QPushButton* MultipleButton() const { return multiple_; }
  QCheckBox* MinSwitch() const { return minSwitch_; }
  QLineEdit* MinSize() const { return minSize_; }
  QCheckBox* MaxSwitch() const { return maxSwitch_; }
  QLineEdit* MaxSize() const { return maxSize_; }
  QCheckBox* AfterSwitch() const { return afterSwitch_; }
  QLineEdit* AfterDate() const { return afterDate_; }
  QCheckBox* BeforeSwitch() const { return beforeSwitch_; }
  QLineEdit* BeforeDate() const { return beforeDate_; }

 private:
  bool ExchangeFields(bool save);
  void UpdateEditEnables();
  void Browse();
  void BrowseMultiple();
  void RunFileNameWizard();
  void RunContainingWizard();

  CRecentCombo* fileName_;
  QPushButton* fileNameWizard_;
  QCheckBox* containingSwitch_;
  CRecentCombo* containing_;
  QPushButton* containingWizard_;
  CRecentCombo* lookIn_;
  QCheckBox* subfolders_;
  QPushButton* browse_;
  QPushButton* multiple_;
  QCheckBox* minSwitch_;
  QLineEdit* minSize_;
  QCheckBox* maxSwitch_;
  QLineEdit* maxSize_;
  QCheckBox* afterSwitch_;
  QLineEdit* afterDate_;
  QCheckBox* beforeSwitch_;
  QLineEdit* beforeDate_;
  // Kept for the life of the page, so a wizard opened again shows the
  // elements entered before.
  ExprWizardState fileNameWizardState_;
  ExprWizardState containingWizardState_;
};

// The text a date edit shows: the date alone in the user's short date
// format, always with four-digit years.
QString FormatCriteriaDate(double oleDate);
// Reads a date and/or time typed in the user's formats; kInvalidOleDate
// when the text is not one.
double ParseCriteriaDate(const QString& text);
