// The panel: four buttons stacked in a small fixed window, and a popup menu
// that only a right click on the window's free surface opens. Every button and
// combined menu item runs its actions and then reports finished(); the caller
// ends the program. Results of the actions are not shown: the panel stays as
// quiet as it always was. The controls are the window's own; each carries
// its name (cmdLockDesktop, mnuForm ...) as object name for assistive tools.
#pragma once

#include <QWidget>

#include "lock_actions.h"
#include "user_messages.h"

class QMenu;
class QPushButton;

namespace dimlatch {

class FrmMain : public QWidget {
  Q_OBJECT

 public:
  FrmMain(LockActions& actions, UserMessages& messages, QWidget* parent = nullptr);

  // Centres the window on its screen; the window is created hidden.
  void CentreOnScreen();

 signals:
  void finished();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPushButton* AddButton(const QString& caption, int top_twips, const char* name);
  void RunAndFinish(std::initializer_list<Action> sequence);
  void ShowHelp();

  LockActions& actions_;
  UserMessages& messages_;
  double scale_ = 1.0;
  QPushButton* cmdLockDesktop_ = nullptr;
  QPushButton* cmdActivateScreensaver_ = nullptr;
  QPushButton* cmdMonitorStandby_ = nullptr;
  QPushButton* cmdMonitorOff_ = nullptr;
  QMenu* mnuForm_ = nullptr;
};

}  // namespace dimlatch
