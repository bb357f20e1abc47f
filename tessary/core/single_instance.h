// One running copy per user and program folder: a lock file in the user's
// runtime folder, named after the program folder, held for the life of the
// process. A lock left by a crashed copy is taken over (QLockFile checks
// whether its owner still runs).
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace tessary {

class SingleInstance {
 public:
  explicit SingleInstance(const QString& program_folder);
  // True when this process now holds the lock.
  bool TryAcquire();
  QString LockPath() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

// The refusal shown to a second copy.
QString AlreadyRunningText();
QString AlreadyRunningTitle();

}  // namespace tessary
