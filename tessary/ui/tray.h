// The tray entry through a small interface: the window asks it to show or
// hide the icon, gives it the icon's menu and hears when the user activates
// the icon. The program uses QtTray (QSystemTrayIcon: a StatusNotifierItem
// on today's panels, the XEmbed tray on older ones); tests hand in their own
// and activate it themselves.
//
// Panels differ in what a click sends: a StatusNotifierItem host calls
// Activate on a left click (Qt's Trigger) and SecondaryActivate on a middle
// click, and knows no double-click; the XEmbed tray reports double-clicks.
// Each of them counts as the user asking for the window, so none can leave
// it lost in the tray.
#pragma once

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class QMenu;

namespace tessary {

class Tray {
 public:
  virtual ~Tray() = default;
  // Whether the desktop offers a tray at all; without one, minimising to the
  // tray falls back to the taskbar.
  virtual bool Available() const = 0;
  virtual void Show(const QIcon& icon, const QString& tip) = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // The menu the panel shows on a right click on the icon.
  virtual void SetMenu(QMenu* menu) = 0;

  // The user activated the icon (click, double-click, middle click).
  std::function<void()> on_activated;
};

class QtTray : public Tray {
 public:
  QtTray();
  ~QtTray() override;
  bool Available() const override;
  void Show(const QIcon& icon, const QString& tip) override;
  void Hide() override;
  bool Visible() const override;
  void SetMenu(QMenu* menu) override;

  // Whether an activation of this kind brings the window back: every kind
  // but the context-menu request (the menu is shown by the panel then).
  static bool Restores(QSystemTrayIcon::ActivationReason reason);
  QSystemTrayIcon* icon() const { return icon_; }

 private:
  QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace tessary
