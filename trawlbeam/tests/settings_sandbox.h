// Points the program's settings store at a fresh temporary folder for each
// test, so tests never read or write the real user's settings.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "store/settings_store.h"

// The folder the whole test program keeps its settings in between sandboxed
// tests (set by the global environment in store/settings_store_test.cpp).
inline QString g_programSettingsPath;

inline void PointSettingsAt(const QString& path) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

class SettingsSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    PointSettingsAt(dir_.path());
    settings::SetSettingsFormat(QSettings::NativeFormat);
  }
  void TearDown() override {
    if (!g_programSettingsPath.isEmpty()) PointSettingsAt(g_programSettingsPath);
    settings::SetSettingsFormat(QSettings::NativeFormat);
  }

  // Where the native format keeps the store on this system.
  QString StorePath() const { return dir_.path() + QStringLiteral("/Marrowgate/Trawlbeam.conf"); }

  // The store opened directly, bypassing the code under test.
  QSettings Store() const { return QSettings(StorePath(), QSettings::IniFormat); }

  QTemporaryDir dir_;
};
