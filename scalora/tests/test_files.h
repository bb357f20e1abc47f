// Whole-file reading and writing for the tests that prepare inputs byte by
// byte or compare what the engine left on disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace test_files {

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or replaces the file; true when every byte was written.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace test_files
