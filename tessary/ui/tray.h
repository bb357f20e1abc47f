// The tray entry through a small interface: the window asks it to show or
// hide the icon and hears about double-clicks and right-clicks. The program
// uses QtTray (QSystemTrayIcon); tests use a plain fake and fire the clicks
// themselves.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QSystemTrayIcon;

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

  std::function<void()> on_double_click;
  std::function<void()> on_right_click;
};

class QtTray : public Tray {
 public:
  QtTray();
  ~QtTray() override;
  bool Available() const override;
  void Show(const QIcon& icon, const QString& tip) override;
  void Hide() override;
  bool Visible() const override;

 private:
  QSystemTrayIcon* icon_ = nullptr;
};

// For tests: records the calls, fires clicks on request.
class FakeTray : public Tray {
 public:
  bool available = true;
  bool visible = false;
  QString tip;
  int shows = 0;

  bool Available() const override { return available; }
  void Show(const QIcon&, const QString& t) override {
    visible = true;
    tip = t;
    ++shows;
  }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
};

}  // namespace tessary
