// frmAbout: the About box with the version, the maker's addresses as links
// and the Donate button (which closes the box and asks the main window to
// run its Donate action).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "click_label.h"

namespace tessary {

class Prompts;

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  // The dialog's result when "Donate!" closed it.
  static constexpr int kDonate = 2;

  explicit frmAbout(Prompts& prompts, QWidget* parent = nullptr);

 private:
  Prompts& prompts_;
  // The controls, each with its name as object name.
  QLabel* lblProduct = nullptr;
  QLabel* lblVersion = nullptr;
  LinkLabel* lblEmail = nullptr;
  LinkLabel* lblWebsite = nullptr;
  QPushButton* cmdDonate = nullptr;
  QPushButton* cmdOK = nullptr;
};

}  // namespace tessary
