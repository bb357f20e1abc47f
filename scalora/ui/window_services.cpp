/*
 * Passes desktop requests on to the toolkit's standard dialogs and URL opener, and asks the file
 * manager over the D-Bus session bus to reveal a file. Each call is independent, as the class
 * keeps no state.
 */
#include "window_services.h"

#include <QColorDialog>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

QStringList TWindowServices::ChooseFiles(QWidget* parent, const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

QString TWindowServices::ChooseFolder(QWidget* parent, const QString& title) {
  return QFileDialog::getExistingDirectory(parent, title);
}

std::optional<QColor> TWindowServices::ChooseColor(QWidget* parent, const QColor& initial) {
  const QColor color = QColorDialog::getColor(initial, parent);
  // A cancelled colour dialog returns an invalid colour, which becomes nullopt so that callers
  // cannot mistake it for a choice.
  if (!color.isValid()) return std::nullopt;
  return color;
}

bool TWindowServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool TWindowServices::ShowInFileManager(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems expects a list of file URIs, not plain paths, and a startup id, left empty here.
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  // Blocks the calling thread for at most 5000 ms; a timeout yields an error message, hence false.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage;
}
