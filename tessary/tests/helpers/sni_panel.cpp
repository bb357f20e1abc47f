// Stands in for a panel's tray on a private session bus: it owns
// org.kde.StatusNotifierWatcher, says a tray host is there, and does to a
// registered item what a panel does on the user's clicks. Commands come one
// per line on standard input, answers go to standard output:
//   (at start)          ready
//   (an item registers) item SERVICE PATH
//   activate            calls the item's Activate (a left click)   -> sent
//   secondary           calls SecondaryActivate (a middle click)   -> sent
//   menu                reads the item's menu                      -> menu LABEL|-|LABEL...
//   click LABEL         clicks that top-level entry of the menu    -> clicked, or "no LABEL"
// Every call has a time limit, so a silent item cannot hang the helper.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kCallTimeoutMs = 5000;
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

void Say(const QString& line) {
  std::printf("%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

struct MenuItem {
  int id = 0;
  QString label;  // "-" for a separator
  bool visible = true;
};

// One dbusmenu layout item, (ia{sv}av), whose children are variants holding
// the same structure; with `children` they are read as top-level items.
MenuItem ReadItem(const QDBusArgument& arg, QList<MenuItem>* children) {
  MenuItem item;
  QVariantMap properties;
  arg.beginStructure();
  arg >> item.id >> properties;
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    if (!children) continue;
    const MenuItem read = ReadItem(child.variant().value<QDBusArgument>(), nullptr);
    if (read.visible) children->append(read);
  }
  arg.endArray();
  arg.endStructure();
  item.visible = properties.value(QStringLiteral("visible"), true).toBool();
  if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
    item.label = QStringLiteral("-");
  } else {
    item.label = properties.value(QStringLiteral("label")).toString().remove(u'&');
  }
  return item;
}

QList<MenuItem> TopLevel(const QDBusArgument& layout) {
  QList<MenuItem> items;
  ReadItem(layout, &items);
  return items;
}

}  // namespace

class Watcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

 public:
  bool IsStatusNotifierHostRegistered() const { return true; }
  int ProtocolVersion() const { return 0; }
  QStringList RegisteredStatusNotifierItems() const {
    return service_.isEmpty() ? QStringList() : QStringList{service_};
  }

  void Command(const QString& line) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (line == QLatin1String("activate") || line == QLatin1String("secondary")) {
      const QString method =
          line == QLatin1String("activate") ? QStringLiteral("Activate") : QStringLiteral("SecondaryActivate");
      QDBusMessage call = QDBusMessage::createMethodCall(service_, path_, kItemInterface, method);
      call << 0 << 0;
      bus.call(call, QDBus::Block, kCallTimeoutMs);
      Say(QStringLiteral("sent"));
    } else if (line == QLatin1String("menu")) {
      QStringList labels;
      for (const MenuItem& item : Menu()) labels.append(item.label);
      Say(QStringLiteral("menu ") + labels.join(u'|'));
    } else if (line.startsWith(QLatin1String("click "))) {
      const QString wanted = line.mid(6);
      for (const MenuItem& item : Menu()) {
        if (item.label != wanted) continue;
        QDBusMessage event =
            QDBusMessage::createMethodCall(service_, MenuPath(), kMenuInterface, QStringLiteral("Event"));
        event << item.id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        bus.call(event, QDBus::Block, kCallTimeoutMs);
        Say(QStringLiteral("clicked"));
        return;
      }
      Say(QStringLiteral("no ") + wanted);
    } else {
      Say(QStringLiteral("unknown ") + line);
    }
  }

 public slots:
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    // The argument is a bus name (the item at its usual path) or a path on
    // the caller's connection.
    if (service.startsWith(u'/')) {
      service_ = message.service();
      path_ = service;
    } else {
      service_ = service;
      path_ = QStringLiteral("/StatusNotifierItem");
    }
    Say(QStringLiteral("item %1 %2").arg(service_, path_));
  }
  void RegisterStatusNotifierHost(const QString&) {}

 private:
  QString MenuPath() const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service_, path_, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kItemInterface << QStringLiteral("Menu");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
  }

  QList<MenuItem> Menu() const {
    const QString menu_path = MenuPath();
    if (menu_path.isEmpty()) return {};
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A panel announces the menu before it shows it.
    QDBusMessage about =
        QDBusMessage::createMethodCall(service_, menu_path, kMenuInterface, QStringLiteral("AboutToShow"));
    about << 0;
    bus.call(about, QDBus::Block, kCallTimeoutMs);
    QDBusMessage get = QDBusMessage::createMethodCall(service_, menu_path, kMenuInterface, QStringLiteral("GetLayout"));
    get << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return {};
    return TopLevel(reply.arguments().at(1).value<QDBusArgument>());
  }

  QString service_;
  QString path_;
};

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  Watcher watcher;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
      !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
    std::fprintf(stderr, "cannot register: %s\n", bus.lastError().message().toLocal8Bit().constData());
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      QCoreApplication::quit();  // the test is gone
      return;
    }
    pending.append(buffer, n);
    qsizetype end = 0;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
      pending.remove(0, end + 1);
      if (!line.isEmpty()) watcher.Command(line);
    }
  });
  Say(QStringLiteral("ready"));
  return app.exec();
}

#include "sni_panel.moc"
