// "Enregistrer les résultats": the dialog that chooses where and how the
// found entries are saved, and the document command behind it. The dialog
// edits a copy of the document's ExportSettings; the writing itself is the
// engine's export code.
#pragma once

#include <QDialog>

#include "results/results_export.h"

class CPrompter;
class CQuorvelDoc;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSaveResultsDialog : public QDialog {
  Q_OBJECT

 public:
  // hasSelection: the contents pane shows a selection, so "Fichiers
  // sélectionnés" can be chosen. settings.hadContaining enables "Con&tenu".
  // The file chooser asks through prompter.
  CSaveResultsDialog(CPrompter& prompter, const ExportSettings& settings, bool hasSelection, QWidget* parent = nullptr);

  // The dialog's choices (valid after "Enregistrer").
  const ExportSettings& Settings() const { return settings_; }

  // The controls, by their purpose.
  QRadioButton* clipboardRadio;  // "&Presse-Papier"
  QRadioButton* fileRadio;       // "&Fichier"
  QLineEdit* pathEdit;
  QPushButton* browseButton;    // "&Parcourir..."
  QRadioButton* replaceRadio;   // "&Remplacer le fichier"
  QRadioButton* appendRadio;    // "&Ajouter au fichier"
  QComboBox* formatCombo;       // "F&ormat :"
  QRadioButton* allFilesRadio;  // "&Tous les fichiers"
  QRadioButton* selectedRadio;  // "Fichiers &sélectionnés"
  QCheckBox* fileLinesCheck;    // "&Fichier"
  QCheckBox* contentsCheck;     // "Con&tenu"
  QPushButton* saveButton;      // "Enregistrer"
  QPushButton* cancelButton;    // "Annuler"

  // The browse filter: each format with its "*.ext", then "All files".
  static QString BrowseFilter();

 public slots:
  void accept() override;

 private:
  void UpdateDestination();
  void Browse();

  CPrompter& prompter_;
  ExportSettings settings_;
};

// The "Enregistrer les &résultats..." command of a search window.
void SaveResults(CQuorvelDoc& doc, QWidget* parent);
