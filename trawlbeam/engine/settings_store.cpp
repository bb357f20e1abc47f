/*
 * Reads and writes typed settings through a QSettings object opened afresh for each access, so no
 * store object is shared between calls. A read or write first asks GateOpen, which may itself read
 * a switch from the store, and only then touches the value. Numbers and bools share one integer
 * path, while text is read directly. The one piece of shared state is the format, which affects
 * stores opened after it is set.
 */
#include "settings_store.h"

#include <atomic>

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
  // Failure leaves *out untouched.
  if (!value.isValid()) return false;
  const QString text = value.toString().trimmed();
  // Values written by Qt code as bools read back as "true" and "false".
  if (text == QLatin1String("true") || text == QLatin1String("false")) {
    *out = text == QLatin1String("true") ? 1 : 0;
    return true;
  }
  bool ok = false;
  // Parsing in 64 bits lets both signed and unsigned 32-bit values through the range check:
  // "4294967295" passes and becomes -1, "2147483648" becomes INT_MIN, and "4294967296" is refused.
  const qlonglong number = text.toLongLong(&ok, 10);
  if (!ok || number < INT_MIN || number > static_cast<qlonglong>(UINT32_MAX)) return false;
  *out = static_cast<int>(static_cast<std::uint32_t>(number));
  return true;
}

int ReadInt(const char* section, const char* name, int fallback) {
  int value = fallback;
  const std::unique_ptr<QSettings> store = OpenSettings();
  if (!ToInt(store->value(Key(section, name)), &value)) return fallback;
  return value;
}

bool WriteValue(const char* section, const char* name, const QVariant& value) {
  const std::unique_ptr<QSettings> store = OpenSettings();
  store->setValue(Key(section, name), value);
  // setValue may only change the in-memory copy; sync forces the write so that status can report a
  // failure.
  store->sync();
  return store->status() == QSettings::NoError;
}

}  // namespace

std::unique_ptr<QSettings> OpenSettings() {
  return std::make_unique<QSettings>(g_format.load(), QSettings::UserScope, QStringLiteral("Marrowgate"),
                                     QStringLiteral("Trawlbeam"));
}

void SetSettingsFormat(QSettings::Format format) { g_format.store(format); }

// The switches read here must themselves have Gate::None, otherwise Read and GateOpen would call
// each other without end.
bool GateOpen(Gate gate) {
  switch (gate) {
    case Gate::None: return true;
    case Gate::RememberOptions: return Read(kRememberOptions);
    case Gate::RememberWindowSize: return Read(kRememberWindowSize);
  }
  return true;
}

bool Read(const Setting<bool>& setting) { return Read(setting, setting.defaultValue); }

bool Read(const Setting<bool>& setting, bool fallback) {
  if (!GateOpen(setting.gate)) return fallback;
  // Any nonzero number counts as true, so a stored 2 reads as true.
  return ReadInt(setting.section, setting.name, fallback ? 1 : 0) != 0;
}

int Read(const Setting<int>& setting) { return Read(setting, setting.defaultValue); }

int Read(const Setting<int>& setting, int fallback) {
  if (!GateOpen(setting.gate)) return fallback;
  return ReadInt(setting.section, setting.name, fallback);
}

QString Read(const Setting<const char*>& setting) {
  const QString fallback = QString::fromUtf8(setting.defaultValue);
  if (!GateOpen(setting.gate)) return fallback;
  const QVariant value = OpenSettings()->value(Key(setting.section, setting.name));
  // A stored empty string is valid and is returned as it is, not replaced by the default.
  return value.isValid() ? value.toString() : fallback;
}

bool Write(const Setting<bool>& setting, bool value) {
  if (!GateOpen(setting.gate)) return false;
  return WriteValue(setting.section, setting.name, value ? 1 : 0);
}

bool Write(const Setting<int>& setting, int value) {
  if (!GateOpen(setting.gate)) return false;
  return WriteValue(setting.section, setting.name, value);
}

bool Write(const Setting<const char*>& setting, const QString& value) {
  if (!GateOpen(setting.gate)) return false;
  return WriteValue(setting.section, setting.name, value);
}

}  // namespace settings
