// "Effacer l'historique": chooses which of the three input histories to
// clear. Whatever the answer, the histories are read again afterwards, so
// every search window's drop-down lists show what is stored.
#pragma once

#include <QDialog>

class CPrompter;
class QCheckBox;
class QPushButton;

class CClearHistoryDialog : public QDialog {
  Q_OBJECT

 public:
  // The histories' messages ("Cleared." among them) go through prompter.
  explicit CClearHistoryDialog(CPrompter& prompter, QWidget* parent = nullptr);

  QCheckBox* fileCheck;        // "&Fichier": RecentFileName
  QCheckBox* containingCheck;  // "&Contenant": RecentContains
  QCheckBox* folderCheck;      // "&Dans": RecentFolders
  QPushButton* clearButton;    // "&Supprimer l'historique"
  QPushButton* closeButton;    // "Fermer"

 private:
  void ClearChecked();

  CPrompter& prompter_;
};

// The "Effacer l'&historique..." command: the dialog runs through prompter.
void RunClearHistory(CPrompter& prompter, QWidget* parent);
