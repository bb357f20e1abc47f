/*
 * ORs the brightness of each LED whose name ends in the key's suffix, so one lit keyboard is
 * enough.
 */
#include "app/lock_keys.h"

#include <QDir>
#include <QFile>

std::optional<bool> LockKeyState(LockKey key) {
  const char* suffix = key == LockKey::Caps ? "::capslock" : key == LockKey::Num ? "::numlock" : "::scrolllock";
  const QDir leds(QStringLiteral("/sys/class/leds"));
  const QStringList names = leds.entryList({QStringLiteral("*") + QLatin1String(suffix)}, QDir::Dirs | QDir::System);
  std::optional<bool> state;
  for (const QString& name : names) {
    QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
    if (!brightness.open(QIODevice::ReadOnly)) continue;
    const bool lit = brightness.readAll().trimmed().toInt() > 0;
    // value_or(false) lets the first readable LED turn the unknown state into a known one;
    // unreadable LEDs change nothing.
    state = state.value_or(false) || lit;
  }
  return state;
}
