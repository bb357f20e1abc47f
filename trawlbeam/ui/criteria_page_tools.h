// Behaviour the two criteria pages share: the containing-text switch that
// follows its text, the look-in folder browser, and the combo box heights.
#pragma once

#include <QString>

class CRecentCombo;
class CSearchPropertyPage;
class QCheckBox;
class QWidget;
class SearchCriteria;

// Ticks the switch when text is typed into the combo and clears it when the
// text is emptied; choosing a list entry ticks it.
void ConnectContainingSwitch(CRecentCombo* containing, QCheckBox* containingSwitch);

// The folder browser of a page: saves the page, browses from the first
// look-in folder and makes the chosen folder the only one. Returns true when
// a folder was chosen (the page has been reloaded).
bool BrowseLookInFolder(CSearchPropertyPage* page);

// The starting folder of the browser for a look-in text: trailing slashes
// and blanks removed, the root folder kept.
QString BrowseStartFolder(const QString& lookInText);

// Makes label the buddy of field and gives field the label's text (without
// its mnemonic) as its accessible name; a combo box otherwise announces its
// current text instead.
void SetBuddy(class QLabel* label, QWidget* field);
// Gives field its accessible name; an editable combo box's text field gets
// the same name.
void NameField(QWidget* field, const QString& name);

// A combo box keeps the top of its template rectangle and its own height.
void FitComboHeight(QWidget* combo);
