// A tray for the window tests and benchmarks: it records what the window
// asked of it, and Activate() stands for the user's click on the icon.
#pragma once

#include <QIcon>
#include <QString>

#include "tray.h"

namespace tessary {

class FakeTray : public Tray {
 public:
  bool available = true;
  bool visible = false;
  QString tip;
  int shows = 0;
  QMenu* menu = nullptr;

  bool Available() const override { return available; }
  void Show(const QIcon&, const QString& t) override {
    visible = true;
    tip = t;
    ++shows;
  }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  void SetMenu(QMenu* m) override { menu = m; }
  void Activate() {
    if (on_activated) on_activated();
  }
};

}  // namespace tessary
