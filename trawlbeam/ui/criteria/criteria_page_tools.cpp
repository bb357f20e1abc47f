/*
 * Helpers that the criteria pages share to wire, size and name their fields and to pick a look-in
 * folder.
 */
#include "criteria/criteria_page_tools.h"

#include <QComboBox>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "criteria/criteria_combo.h"
#include "criteria/criteria_sheet.h"
#include "dialogs/folder_browser.h"
#include "criteria/search_criteria.h"

void ConnectContainingSwitch(CRecentCombo* containing, QCheckBox* containingSwitch) {
  // Only the user's edits count: loading the page must not tick the box.
  QObject::connect(containing->lineEdit(), &QLineEdit::textEdited, containingSwitch,
                   [containingSwitch](const QString& text) { containingSwitch->setChecked(!text.isEmpty()); });
  // Picking from the list does not emit textEdited, so it needs its own connection. The activated
  // signal comes from the user's choice, not from setCurrentIndex, so a refill leaves the switch
  // alone.
  QObject::connect(containing, &QComboBox::activated, containingSwitch,
                   [containingSwitch] { containingSwitch->setChecked(true); });
}

// Trailing slashes and spaces are cut: "/home/x/ " gives "/home/x". The root "/" would be cut to
// nothing, so it is put back, while a blank text stays empty.
QString BrowseStartFolder(const QString& lookInText) {
  QString start = lookInText;
  while (!start.isEmpty() && (start.endsWith(QLatin1Char('/')) || start.endsWith(QLatin1Char(' ')))) start.chop(1);
  if (start.isEmpty() && lookInText.startsWith(QLatin1Char('/'))) start = QStringLiteral("/");
  return start;
}

// Returns false when the page cannot be saved or no folder was chosen; in the second case the
// criteria still hold what the save stored.
bool BrowseLookInFolder(CSearchPropertyPage* page) {
  if (!page->Exchange(true)) return false;
  SearchCriteria& criteria = page->Criteria();
  const QString chosen = BrowseForFolder(page->Prompts(), page, BrowseStartFolder(criteria.GetLookInText(false)));
  if (chosen.isEmpty()) return false;
  criteria.SetLookIn(chosen);
  page->Exchange(false);
  return true;
}

void FitComboHeight(QWidget* combo) {
  QRect rect = combo->geometry();
  rect.setHeight(combo->sizeHint().height());
  combo->setGeometry(rect);
}

void NameField(QWidget* field, const QString& name) {
  field->setAccessibleName(name);
  // An editable combo box is two objects for assistive technology: the box
  // and the text field inside it, which reads nothing unless named too.
  if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
    combo->lineEdit()->setAccessibleName(name);
}

void SetBuddy(QLabel* label, QWidget* field) {
  label->setBuddy(field);
  QString name = label->text();
  // Drops the shortcut marker: "&Dans :" becomes "Dans :". Of a doubled "&&" one is kept, as the
  // label shows it.
  name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  NameField(field, name);
}
