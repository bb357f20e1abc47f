// What a user or a broken installation may leave under the name of a file
// the program reads on its own: a FIFO nobody writes to (and a link to one,
// which a folder listing takes for a file), a link to /dev/zero, a file
// over the reader's cap, a folder. The tests put each one
// in place of the settings file, the storage file and a catalogue.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <vector>

#include <sys/stat.h>

namespace hostile_files {

enum class THostileKind { Fifo, FifoLink, DevZeroLink, OverCap, Folder };

struct THostileCase {
  THostileKind kind;
  const char* label;
};

inline const std::vector<THostileCase>& Cases() {
  static const std::vector<THostileCase> cases = {{THostileKind::Fifo, "a FIFO"},
                                                  {THostileKind::FifoLink, "a link to a FIFO"},
                                                  {THostileKind::DevZeroLink, "a link to /dev/zero"},
                                                  {THostileKind::OverCap, "a file over the cap"},
                                                  {THostileKind::Folder, "a folder"}};
  return cases;
}

// Puts the entry at `path` (replacing nothing: the name must be free). The
// over-cap file is sparse, so it costs no disk space.
inline bool Make(THostileKind kind, const QString& path, qint64 cap) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  switch (kind) {
    case THostileKind::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case THostileKind::FifoLink:
      return ::mkfifo(QFile::encodeName(path + QStringLiteral(".fifo")).constData(), 0600) == 0 &&
             QFile::link(path + QStringLiteral(".fifo"), path);
    case THostileKind::DevZeroLink: return QFile::link(QStringLiteral("/dev/zero"), path);
    case THostileKind::OverCap: {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.resize(cap + 1);
    }
    case THostileKind::Folder: return QDir().mkdir(path);
  }
  return false;
}

// Removes what Make put there.
inline void Remove(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) {
    QDir().rmdir(path);
  } else {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".fifo"));
  }
}

// The entry is still what Make put there: nothing replaced or wrote to it.
inline bool Unchanged(THostileKind kind, const QString& path, qint64 cap) {
  const QFileInfo info(path);
  struct stat status {};
  switch (kind) {
    case THostileKind::Fifo:
      return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
    case THostileKind::FifoLink:
      return info.isSymLink() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
    case THostileKind::DevZeroLink: return info.isSymLink() && info.symLinkTarget() == QStringLiteral("/dev/zero");
    case THostileKind::OverCap: return info.isFile() && info.size() == cap + 1;
    case THostileKind::Folder: return info.isDir();
  }
  return false;
}

}  // namespace hostile_files
