// The core application the end-to-end tests need (QProcess, event loops):
// made on first use, once for the whole test program.
#pragma once

#include <QCoreApplication>

inline void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "trawlbeam_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}
