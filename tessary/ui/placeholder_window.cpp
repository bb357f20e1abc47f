/*
 * Gives the program a bare main window with a fixed caption.
 */
#include "placeholder_window.h"

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Hollowbrook Tessary 0.9 Beta"));
  resize(640, 480);
}
