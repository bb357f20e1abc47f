/*
 * Checks that one program folder admits one running copy. The main test starts the real program
 * twice with the same home and runtime folders and reads the second copy's refusal from stderr,
 * while the lock itself is tested in-process with two folders. The first copy must have taken its
 * lock before the second starts, so the test waits for a sign of it on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "single_instance.h"

namespace tessary {
namespace {

QProcessEnvironment Environment(const QString& home, const QString& runtime, const char* platform) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Both copies must get the same home, or each would lock a folder of its own and neither would
  // be refused.
  env.insert(QStringLiteral("TESSARY_HOME"), home);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
  return env;
}

TEST(TessarySingleInstance, TheRefusalNamesTheProgramTwice) {
  EXPECT_EQ(
      AlreadyRunningText(),
      QStringLiteral("Tessary is already running. Please close the other instance before starting Tessary again."));
  EXPECT_EQ(AlreadyRunningTitle(), QStringLiteral("Tessary Error"));
}

TEST(TessarySingleInstance, ASecondStartIsRefusedAndTheFirstKeepsRunning) {
  QTemporaryDir home;
  QTemporaryDir runtime;
  // Qt expects the runtime folder to be open to its owner alone.
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  QProcess first;
  first.setProcessEnvironment(Environment(home.path(), runtime.path(), "offscreen"));
  first.start(QStringLiteral(TESSARY_BIN), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  // The first copy holds its lock once its window is being made.
  for (int i = 0; i < 200 && !QFileInfo::exists(home.path() + QStringLiteral("/Drafts")); ++i) QThread::msleep(50);
  ASSERT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/Drafts")));

  // The second copy has no display for its box: the text goes to stderr.
  QProcess second;
  second.setProcessEnvironment(Environment(home.path(), runtime.path(), "minimal"));
  second.start(QStringLiteral(TESSARY_BIN), {});
  // The second copy has to end by itself; a hang fails here after 20 seconds.
  ASSERT_TRUE(second.waitForFinished(20000));
  const QString err = QString::fromLocal8Bit(second.readAllStandardError());
  EXPECT_TRUE(
      err.contains(QStringLiteral("Tessary Error: Tessary is already running. Please close the other "
                                  "instance before starting Tessary again.")))
      << err.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);

  // Ended before the temporary folders it works in are deleted.
  first.kill();
  first.waitForFinished(10000);
}

TEST(TessarySingleInstance, ALockIsPerProgramFolder) {
  QTemporaryDir a;
  QTemporaryDir b;
  SingleInstance first(a.path());
  SingleInstance other_folder(b.path());
  // Both locks are held at the same time, since neither object is destroyed before the test ends.
  EXPECT_TRUE(first.TryAcquire());
  EXPECT_TRUE(other_folder.TryAcquire());
  EXPECT_NE(first.LockPath(), other_folder.LockPath());
}

}  // namespace
}  // namespace tessary
