// The program's own small files (its settings store, criteria files) are
// read only when they are what they claim to be. A path can name anything:
// a FIFO would block the open for ever, a link to /dev/zero would never
// end, a file of gigabytes would fill the memory. So the file is opened
// without blocking, checked on the open descriptor (a regular file, at most
// a stated size), and read up to that size only; anything else takes the
// caller's path for an unreadable file.
#pragma once

#include <QByteArray>
#include <QString>

enum class SmallFileStatus {
  kRead,        // a regular file within the cap (read when asked)
  kMissing,     // nothing at the path
  kNotRegular,  // a folder, FIFO, device or socket
  kTooLarge,    // a regular file over the cap
  kUnreadable,  // it exists but cannot be opened or read
};

// Checks path without reading it.
SmallFileStatus CheckSmallFile(const QString& path, qint64 cap);
// Checks path and, when it is a regular file within cap, reads all of it
// into bytes.
SmallFileStatus ReadSmallFile(const QString& path, qint64 cap, QByteArray* bytes);
