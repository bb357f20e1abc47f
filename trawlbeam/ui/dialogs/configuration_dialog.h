// "Configuration": the end-of-line switches of the search window's
// criteria and the two "remember" switches of the program.
#pragma once

#include <QDialog>

#include "criteria/search_criteria.h"

class CQuorvelDoc;
class QCheckBox;

// Message 61460, shown when the end-of-line switches changed while results
// found with the old ones are on show.
inline constexpr const char* kEolChangedMessage =
    "la modification des caractéristiques du délimiteur de Fin De Ligne (EOL) modifiera les résultats. Veuillez "
    "rechercher une nouvelle fois pour voir les effets avec le nouveau délimiteur EOL.";

class CConfigurationDialog : public QDialog {
  Q_OBJECT

 public:
  // Edits criteria (a copy the caller owns); the "remember" switches are read
  // from the settings now.
  CConfigurationDialog(SearchCriteria& criteria, QWidget* parent = nullptr);

  QCheckBox* eolUnixCheck;             // "&Unix (LF)"
  QCheckBox* eolMacCheck;              // "&Mac (CR)"
  QCheckBox* rememberOptionsCheck;     // "&Options/Configuration"
  QCheckBox* rememberWindowSizeCheck;  // "Taille de la &fenêtre, position && police"

 public slots:
  // Saves the controls, writes the two switches and, when RememberOptions
  // is on, the criteria's options.
  void accept() override;

 private:
  SearchCriteria& criteria_;
};

// The "&Configuration..." command of a search window.
void RunConfiguration(CQuorvelDoc& doc, QWidget* parent);
