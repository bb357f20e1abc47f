#include "store/settings_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>

#include "store/small_file.h"

namespace settings {
namespace {

std::atomic<QSettings::Format> g_format{QSettings::NativeFormat};

QString Key(const char* section, const char* name) {
  return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(name);
}

// A DWORD as QSettings hands it back: a number, or the text of one in the
// INI-backed native format. Registry DWORDs above INT_MAX (0x80000000) read
// back as their 32-bit two's-complement value.
bool ToInt(const QVariant& value, int* out) {
  if (!value.isValid()) return false;
  const QString text = value.toString().trimmed();
  // Values written by Qt code as bools read back as "true" and "false".
  if (text == QLatin1String("true") || text == QLatin1String("false")) {
    *out = text == QLatin1String("true") ? 1 : 0;
    return true;
  }
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok, 10);
  if (!ok || number < INT_MIN || number > static_cast<qlonglong>(UINT32_MAX)) return false;
  *out = static_cast<int>(static_cast<std::uint32_t>(number));
  return true;
}

// Where QSettings keeps the user's store in format, found without reading
// it: a store of the same format under a name that has no file tells the
// folder and the extension (and honours QSettings::setPath).
QString StoreFilePath(QSettings::Format format) {
  const QSettings probe(format, QSettings::UserScope, QStringLiteral(".trawlbeam-store-probe"),
                        QStringLiteral("probe"));
  const QFileInfo probeFile(probe.fileName());  // <folder>/.trawlbeam-store-probe/probe.<extension>
  const QString folder = QFileInfo(probeFile.absolutePath()).absolutePath();
  return folder + QStringLiteral("/Marrowgate/Trawlbeam.") + probeFile.suffix();
}

// Stands in for the store at path when that must not be read: empty at
// first, kept for the rest of the session, and never the user's file.
QString SessionStorePath(const QString& path) {
  static QTemporaryDir folder;
  const QByteArray key = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
  return folder.filePath(QString::fromLatin1(key) + QLatin1Char('.') + QFileInfo(path).suffix());
}

void SayOnceThatTheStoreIsRefused(const QString& path) {
  static QMutex lock;
  static QSet<QString> told;
  const QMutexLocker guard(&lock);
  if (told.contains(path)) return;
  told.insert(path);
  std::fprintf(stderr,
               "Trawlbeam: %s is not a regular file of at most %lld bytes; the settings start from their defaults "
               "and are not saved\n",
               QFile::encodeName(QDir::toNativeSeparators(path)).constData(), static_cast<long long>(kMaxStoreBytes));
}

}  // namespace

std::unique_ptr<QSettings> OpenSettings() {
  const QSettings::Format format = g_format.load();
  const QString path = StoreFilePath(format);
  switch (CheckSmallFile(path, kMaxStoreBytes)) {
    case SmallFileStatus::kNotRegular:
    case SmallFileStatus::kTooLarge:
      SayOnceThatTheStoreIsRefused(path);
      return std::make_unique<QSettings>(SessionStorePath(path), format);
    default:
      // Missing (the first write creates it), readable, or refused by the
      // system, which QSettings takes as an empty store.
      return std::make_unique<QSettings>(path, format);
  }
}

void SetSettingsFormat(QSettings::Format format) { g_format.store(format); }

Store::Store() : settings_(OpenSettings()) {}

Store::~Store() = default;  // QSettings writes what is left as it goes

bool Store::GateOpen(Gate gate) const {
  switch (gate) {
    case Gate::None: return true;
    case Gate::RememberOptions: return Read(kRememberOptions);
    case Gate::RememberWindowSize: return Read(kRememberWindowSize);
  }
  return true;
}

bool Store::Read(const Setting<bool>& setting) const { return Read(setting, setting.defaultValue); }

bool Store::Read(const Setting<bool>& setting, bool fallback) const {
  if (!GateOpen(setting.gate)) return fallback;
  int value = 0;
  if (!ToInt(settings_->value(Key(setting.section, setting.name)), &value)) return fallback;
  return value != 0;
}

int Store::Read(const Setting<int>& setting) const { return Read(setting, setting.defaultValue); }

int Store::Read(const Setting<int>& setting, int fallback) const {
  if (!GateOpen(setting.gate)) return fallback;
  int value = fallback;
  if (!ToInt(settings_->value(Key(setting.section, setting.name)), &value)) return fallback;
  return value;
}

QString Store::Read(const Setting<const char*>& setting) const {
  const QString fallback = QString::fromUtf8(setting.defaultValue);
  if (!GateOpen(setting.gate)) return fallback;
  const QVariant value = settings_->value(Key(setting.section, setting.name));
  return value.isValid() ? value.toString() : fallback;
}

bool Store::Write(const Setting<bool>& setting, bool value) {
  if (!GateOpen(setting.gate)) return false;
  settings_->setValue(Key(setting.section, setting.name), value ? 1 : 0);
  return true;
}

bool Store::Write(const Setting<int>& setting, int value) {
  if (!GateOpen(setting.gate)) return false;
  settings_->setValue(Key(setting.section, setting.name), value);
  return true;
}

bool Store::Write(const Setting<const char*>& setting, const QString& value) {
  if (!GateOpen(setting.gate)) return false;
  settings_->setValue(Key(setting.section, setting.name), value);
  return true;
}

bool Store::Sync() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

namespace {

template <typename T, typename V>
bool WriteOne(const Setting<T>& setting, const V& value) {
  Store store;
  return store.Write(setting, value) && store.Sync();
}

}  // namespace

bool GateOpen(Gate gate) { return Store().GateOpen(gate); }
bool Read(const Setting<bool>& setting) { return Store().Read(setting); }
bool Read(const Setting<bool>& setting, bool fallback) { return Store().Read(setting, fallback); }
int Read(const Setting<int>& setting) { return Store().Read(setting); }
int Read(const Setting<int>& setting, int fallback) { return Store().Read(setting, fallback); }
QString Read(const Setting<const char*>& setting) { return Store().Read(setting); }
bool Write(const Setting<bool>& setting, bool value) { return WriteOne(setting, value); }
bool Write(const Setting<int>& setting, int value) { return WriteOne(setting, value); }
bool Write(const Setting<const char*>& setting, const QString& value) { return WriteOne(setting, value); }

}  // namespace settings
