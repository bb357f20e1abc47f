// The program's first window while the real main window is being built: an
// empty main window with the program's caption.
#pragma once

#include <QMainWindow>

class PlaceholderWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit PlaceholderWindow(QWidget* parent = nullptr);
};
