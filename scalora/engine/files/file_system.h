// File names as Linux has them: any bytes but "/" and NUL, usually but not
// always UTF-8. Paths travel through the program as QString; a byte that is
// not part of valid UTF-8 is carried as the lone surrogate U+DC80 + (byte -
// 0x80), so that a name such as "photo\xFF.jpg" comes back to the same bytes
// when it is opened, scanned, named after or written. Qt's own file classes
// would turn such a byte into U+FFFD and lose the file; every call that
// reaches the file system with a path that may carry such bytes goes
// through EncodePath (or the helpers below, which do).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <functional>

namespace file_system {

// The bytes of `path` on disk.
QByteArray EncodePath(const QString& path);
// The path for the bytes of a name read from the system (argv, readdir).
QString DecodePath(QByteArrayView bytes);
// True when `path` holds bytes that are not valid UTF-8, which Qt's file
// classes cannot reach.
bool HasRawBytes(const QString& path);

// Any entry at all under that name, a dangling symbolic link included (the
// link itself is looked at, not what it points to).
bool EntryExists(const QString& path);
// A regular file or a folder, following symbolic links.
bool IsFile(const QString& path);
bool IsFolder(const QString& path);
// Creates the folder with all missing parents; true when it exists after.
bool MakeFolders(const QString& path);

// Calls `found` for each file of `folder` (and of its subfolders when
// `recursive`) in the order the file system lists them, each subfolder's
// files where the subfolder is listed. Symbolic links to folders are not
// followed, so a link cycle cannot make the scan endless; a link to a file
// counts as a file. `stop` is polled between entries.
void WalkFolder(const QString& folder, bool recursive, const std::atomic<bool>* stop,
                const std::function<void(const QString&)>& found);

}  // namespace file_system
