/*
 * Builds the page with the file name, containing text and look-in fields, and moves their values
 * between the controls and the criteria reached through the sheet. The constructor places and
 * wires the controls without touching the criteria, since the sheet attaches itself afterwards
 * with SetSheet and then calls Exchange(false) to fill them. Browsing and the wizard follow one
 * path: save the page, change the criteria, load the page again.
 */
#include "criteria/basic_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "criteria/criteria_combo.h"
#include "criteria/criteria_page_tools.h"
#include "criteria/options_page.h"
#include "store/recent_list.h"
#include "criteria/search_criteria.h"

CBasicSearch::CBasicSearch() : CSearchPropertyPage(QStringLiteral("Basic"), 207, 81) {
  // Created in template order, which is the keyboard order.
  auto* fileLabel = Place(new QLabel(QStringLiteral("&Fichier :")), 0, 4, 7, 33, 8);
  fileName_ = Place(new CRecentCombo(RecentFileNames(), CRecentCombo::Kind::Texts), kFileNameBox, 70, 4, 62, 104);
  containingSwitch_ = Place(new QCheckBox, kContainingSwitch, 4, 19, 9, 12);
  auto* containingLabel = Place(new QLabel(QStringLiteral("&Contenant :")), 0, 16, 21, 49, 8);
  containing_ = Place(new CRecentCombo(RecentContains(), CRecentCombo::Kind::Texts), kContainingBox, 70, 19, 62, 102);
  wizard_ = Place(new QPushButton(QStringLiteral("&Assistant...")), kWizardButton, 136, 13, 67, 14);
  auto* lookInLabel = Place(new QLabel(QStringLiteral("&Dans :")), 0, 4, 42, 27, 11);
  lookIn_ = Place(new CRecentCombo(RecentFolders(), CRecentCombo::Kind::Folders), kLookInBox, 34, 42, 116, 110);
  browse_ = Place(new QPushButton(QStringLiteral("&Parcourir...")), kBrowseButton, 154, 42, 50, 14);
  subfolders_ =
      Place(new QCheckBox(QStringLiteral("Rechercher dans les &sous-répertoires")), kSubfoldersSwitch, 34, 58, 158, 12);

  // The combo boxes were placed with heights of 102 to 110 units, far more than a one-line field,
  // so each is cut to its size hint before FinishTemplate records the layout.
  for (QWidget* combo :
       {static_cast<QWidget*>(fileName_), static_cast<QWidget*>(containing_), static_cast<QWidget*>(lookIn_)}) {
    FitComboHeight(combo);
  }
  SetBuddy(fileLabel, fileName_);
  SetBuddy(containingLabel, containing_);
  SetBuddy(lookInLabel, lookIn_);
  // The box has no text of its own, and the label beside it names the combo box, so without this a
  // screen reader would find no name.
  containingSwitch_->setAccessibleName(QStringLiteral("Contenant"));
  for (QPushButton* button : {wizard_, browse_}) button->setAutoDefault(true);

  ConnectContainingSwitch(containing_, containingSwitch_);
  connect(browse_, &QPushButton::clicked, this, &CBasicSearch::Browse);
  connect(wizard_, &QPushButton::clicked, this, &CBasicSearch::RunWizard);

  FinishTemplate(
      {{kWizardButton, "X"}, {kBrowseButton, "X"}, {kFileNameBox, "CX"}, {kContainingBox, "CX"}, {kLookInBox, "CX"}});
}

// No field here can be invalid, so both directions return true. When loading, the order of the
// switch and the text does not matter: SetText raises neither signal that ConnectContainingSwitch
// listens to.
bool CBasicSearch::Exchange(bool save) {
  SearchCriteria& criteria = Criteria();
  if (save) {
    criteria.searchSubfolders = subfolders_->isChecked();
    criteria.containingEnabled = containingSwitch_->isChecked();
    criteria.namePattern = fileName_->Text();
    criteria.containingText = containing_->Text();
    criteria.SetLookIn(lookIn_->Text());
  } else {
    subfolders_->setChecked(criteria.searchSubfolders);
    containingSwitch_->setChecked(criteria.containingEnabled);
    fileName_->SetText(criteria.namePattern);
    containing_->SetText(criteria.containingText);
    lookIn_->SetText(criteria.GetLookInText(true));
  }
  return true;
}

void CBasicSearch::Browse() { BrowseLookInFolder(this); }

void CBasicSearch::RunWizard() {
  if (!Exchange(true)) return;
  // The wizard works on a copy, so cancelling it leaves the criteria as the page has just saved
  // them.
  wizardState_.criteria = Criteria();
  if (!RunSearchWizard(Prompts(), this, wizardState_)) return;
  // The page's criteria take the wizard's values, options included.
  Criteria() = wizardState_.criteria;
  Exchange(false);
  // The options page must be reloaded too; otherwise its old control values would overwrite the
  // wizard's options at the next save, which RequestStart below brings about at once.
  if (Sheet() && Sheet()->OptionsPage()) Sheet()->OptionsPage()->Exchange(false);
  update();
  if (wizardState_.startAutomatically && Sheet()) Sheet()->RequestStart();
}
