// A real folder tree for the tests that search, scan and export files:
// written into a temporary folder and addressed the way the engine addresses
// files, by path bytes with folders ending in "/".
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <string_view>

// A folder tree in a temporary folder; paths are relative to its root.
class TempTree {
 public:
  TempTree() { EXPECT_TRUE(dir_.isValid()); }
  std::string Root() const { return QFile::encodeName(dir_.path()).toStdString() + "/"; }
  QString RootText() const { return dir_.path() + QLatin1Char('/'); }

  void Folder(const std::string& path) { ASSERT_TRUE(QDir().mkpath(Text(path))); }
  // Writes the file, creating the folders it lies in.
  void File(const std::string& path, std::string_view bytes) {
    const QString full = Text(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
  }
  void Link(const std::string& path, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (Root() + path).c_str()), 0);
  }
  void SetTime(const std::string& path, std::int64_t unixSeconds) {
    const timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (Root() + path).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

 private:
  QString Text(const std::string& path) const { return QFile::decodeName((Root() + path).c_str()); }

  QTemporaryDir dir_;
};
