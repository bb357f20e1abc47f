// The "Options" page: how the file name and the containing text are
// matched. After a saving exchange the options are remembered for the next
// searches when "RememberOptions" is on.
#pragma once

#include "criteria/criteria_sheet.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

class COptionsTab : public CSearchPropertyPage {
  Q_OBJECT

 public:
  // The controls' identifiers.
  enum ControlId : int {
    kExcludeSwitch = 1105,
    kNameCaseSwitch = 1101,
    kDosButton = 1100,
    kRegularButton = 1085,
    kContentsRegExpSwitch = 1102,
    kContentsCaseSwitch = 1099,
  };

  COptionsTab();

  bool Exchange(bool save) override;

  QCheckBox* ExcludeFilename() const { return exclude_; }
  QCheckBox* MatchFilenameCase() const { return nameCase_; }
  QRadioButton* DosExpression() const { return dos_; }
  QRadioButton* RegularExpression() const { return regular_; }
  QCheckBox* ContentsAsRegExp() const { return contentsRegExp_; }
  QCheckBox* MatchContentsCase() const { return contentsCase_; }

 private:
  QCheckBox* exclude_;
  QCheckBox* nameCase_;
  QRadioButton* dos_;
  QRadioButton* regular_;
  QCheckBox* contentsRegExp_;
  QCheckBox* contentsCase_;
};
