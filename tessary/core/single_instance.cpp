/*
 * Derives a lock file name from the program folder's absolute path, so copies in different folders
 * get different locks, then tries to take that lock without waiting.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include "app_info.h"

namespace tessary {

SingleInstance::SingleInstance(const QString& program_folder) {
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  const QByteArray key =
      QCryptographicHash::hash(QDir(program_folder).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  path_ = runtime + QStringLiteral("/tessary-") + QString::fromLatin1(key) + QStringLiteral(".lock");
  lock_ = std::make_unique<QLockFile>(path_);
  // A stale time of 0 turns off expiry by age, so a copy that has run for days keeps its lock.
  lock_->setStaleLockTime(0);
}

// A repeated call succeeds while the lock is held, and the zero timeout makes a refusal immediate.
bool SingleInstance::TryAcquire() { return lock_->isLocked() || lock_->tryLock(0); }

QString AlreadyRunningText() {
  return kProgramTitle + QStringLiteral(" is already running. Please close the other instance before starting ") +
         kProgramTitle + QStringLiteral(" again.");
}

QString AlreadyRunningTitle() { return kProgramTitle + QStringLiteral(" Error"); }

}  // namespace tessary
