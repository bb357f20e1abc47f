/*
 * Shows the matching options and copies them between the controls and the criteria. Each field
 * maps to one flag, and the two radio buttons share a single flag. A saving exchange also passes
 * the criteria to SaveCriteriaOptions, so the options can serve later searches.
 */
#include "criteria/options_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "criteria/search_criteria.h"
#include "criteria/criteria_settings.h"

COptionsTab::COptionsTab() : CSearchPropertyPage(QStringLiteral("Options"), 207, 81) {
  auto* fileGroup = Place(new QGroupBox(QStringLiteral(" Fichier ")), 0, 3, 0, 197, 35);
  exclude_ = Place(new QCheckBox(QStringLiteral("Specifie une expression &NOT")), kExcludeSwitch, 9, 11, 105, 10);
  nameCase_ = Place(new QCheckBox(QStringLiteral("Sensible à la &casse")), kNameCaseSwitch, 9, 22, 93, 9);
  dos_ = Place(new QRadioButton(QStringLiteral("Expression &DOS")), kDosButton, 120, 11, 67, 10);
  regular_ = Place(new QRadioButton(QStringLiteral("Expression &régulière")), kRegularButton, 120, 22, 77, 10);
  auto* contentsGroup = Place(new QGroupBox(QStringLiteral(" Contenu ")), 0, 3, 40, 197, 36);
  contentsRegExp_ = Place(new QCheckBox(QStringLiteral("Expression ré&gulière")), kContentsRegExpSwitch, 9, 51, 81, 10);
  contentsCase_ = Place(new QCheckBox(QStringLiteral("Sensible à la c&asse")), kContentsCaseSwitch, 9, 62, 73, 10);
  // The group boxes are frames behind the fields, not their parents.
  fileGroup->lower();
  contentsGroup->lower();
  fileGroup->setFocusPolicy(Qt::NoFocus);
  contentsGroup->setFocusPolicy(Qt::NoFocus);

  // The group keeps exactly one of the two buttons checked once one has been set. Exchange relies
  // on this: loading checks one button and the other clears itself, and saving reads only the DOS
  // button, taking unchecked to mean a regular expression.
  auto* nameKind = new QButtonGroup(this);
  nameKind->addButton(dos_);
  nameKind->addButton(regular_);

  // No control moves or stretches, but the call is still needed: it fits the page to its texts and
  // creates the layout object that the sheet uses when the page is activated.
  FinishTemplate({});
}

// Check boxes and radio buttons hold no invalid value, so this returns true in both directions.
bool COptionsTab::Exchange(bool save) {
  SearchCriteria& criteria = Criteria();
  if (save) {
    criteria.MatchFilenameCase = nameCase_->isChecked();
    criteria.MatchContentsCase = contentsCase_->isChecked();
    criteria.AutoConvertToDos = dos_->isChecked();
    criteria.TreatContentsAsRegExp = contentsRegExp_->isChecked();
    criteria.ExcludeFilename = exclude_->isChecked();
    // Writes only while "RememberOptions" is on.
    SaveCriteriaOptions(criteria);
  } else {
    nameCase_->setChecked(criteria.MatchFilenameCase);
    contentsCase_->setChecked(criteria.MatchContentsCase);
    (criteria.AutoConvertToDos ? dos_ : regular_)->setChecked(true);
    contentsRegExp_->setChecked(criteria.TreatContentsAsRegExp);
    exclude_->setChecked(criteria.ExcludeFilename);
  }
  return true;
}
