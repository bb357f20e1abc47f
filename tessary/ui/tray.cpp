/*
 * Wraps one QSystemTrayIcon, whose activated signal passes the Restores filter before it reaches
 * on_activated.
 */
#include "tray.h"

#include <QMenu>

namespace tessary {

QtTray::QtTray() : icon_(new QSystemTrayIcon) {
  QObject::connect(icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    // Checked at each signal, so on_activated may be set late or left empty.
    if (Restores(reason) && on_activated) on_activated();
  });
}

// Deleting the icon also ends the connection whose lambda captured this.
QtTray::~QtTray() { delete icon_; }

bool QtTray::Restores(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick: return true;
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::Unknown: return false;
  }
  // Reached only by a value outside the cases above.
  return false;
}

bool QtTray::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTray::Show(const QIcon& icon, const QString& tip) {
  icon_->setIcon(icon);
  // The tip is cut to 63 characters as the tray of the first design allowed.
  icon_->setToolTip(tip.left(63));
  icon_->show();
}

void QtTray::Hide() { icon_->hide(); }

bool QtTray::Visible() const { return icon_->isVisible(); }

// The icon does not take ownership of the menu, so the caller keeps it alive.
void QtTray::SetMenu(QMenu* menu) { icon_->setContextMenu(menu); }

}  // namespace tessary
