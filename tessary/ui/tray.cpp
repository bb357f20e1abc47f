#include "tray.h"

#include <QSystemTrayIcon>

namespace tessary {

QtTray::QtTray() : icon_(new QSystemTrayIcon) {
  QObject::connect(icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick && on_double_click) on_double_click();
    if (reason == QSystemTrayIcon::Context && on_right_click) on_right_click();
  });
}

QtTray::~QtTray() { delete icon_; }

bool QtTray::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTray::Show(const QIcon& icon, const QString& tip) {
  icon_->setIcon(icon);
  // The tip is cut to 63 characters as the tray of the first design allowed.
  icon_->setToolTip(tip.left(63));
  icon_->show();
}

void QtTray::Hide() { icon_->hide(); }

bool QtTray::Visible() const { return icon_->isVisible(); }

}  // namespace tessary
