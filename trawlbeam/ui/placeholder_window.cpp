/*
 * Sets only the caption and a starting size of 640 by 480.
 */
#include "placeholder_window.h"

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Trawlbeam"));
  resize(640, 480);
}
