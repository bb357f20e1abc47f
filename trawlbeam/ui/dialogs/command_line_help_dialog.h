// "Paramètres en ligne de commande": the help shown for -h or -?. OK
// ("Lancer Trawlbeam...") goes on with the start-up, "Fermer" ends the
// program.
#pragma once

#include <QDialog>

class QPushButton;

class CCommandLineHelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CCommandLineHelpDialog(QWidget* parent = nullptr);

  QPushButton* launchButton;  // "Lancer Trawlbeam..."
  QPushButton* closeButton;   // "Fermer"
};
