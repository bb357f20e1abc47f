/*
 * Sets up an otherwise empty main window, titled and 640 by 480.
 */
#include "placeholder_window.h"

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Scalora"));
  resize(640, 480);
}
