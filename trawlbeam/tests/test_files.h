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

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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

// What a hostile or broken desktop puts where a program expects one of its
// own small files.
enum class HostileKind { kFifo, kDevZeroLink, kOverCap, kFolder };

inline const char* HostileName(HostileKind kind) {
  switch (kind) {
    case HostileKind::kFifo: return "a FIFO";
    case HostileKind::kDevZeroLink: return "a link to /dev/zero";
    case HostileKind::kOverCap: return "a file over the cap";
    case HostileKind::kFolder: return "a folder";
  }
  return "?";
}

// Puts one at path (its folder must exist). The over-cap file is `start`
// followed by `cap` bytes of padding lines, so that it would be valid if it
// were read.
inline void MakeHostile(const QString& path, HostileKind kind, std::int64_t cap, std::string_view start = {}) {
  const QByteArray name = QFile::encodeName(path);
  switch (kind) {
    case HostileKind::kFifo: ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); break;
    case HostileKind::kDevZeroLink: ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0); break;
    case HostileKind::kFolder: ASSERT_TRUE(QDir().mkpath(path)); break;
    case HostileKind::kOverCap: {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(start.data(), qint64(start.size()));
      const QByteArray padding(1023, ';');
      for (std::int64_t written = 0; written <= cap; written += padding.size() + 1) file.write(padding + '\n');
      break;
    }
  }
}

// Runs work on a thread of its own and waits for it at most limit: a read
// that blocks for ever must fail the test, not hang it. The work refers to
// the test's own variables, so a thread that did not end cannot be left
// behind while the test goes on and returns: the test program then ends at
// once, failed, naming the test and what (the case) on its error output.
inline void EndsWithin(std::chrono::seconds limit, const char* what, std::function<void()> work) {
  struct Ending {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
  };
  auto ending = std::make_shared<Ending>();
  std::thread([ending, work = std::move(work)] {
    work();
    const std::lock_guard<std::mutex> guard(ending->lock);
    ending->done = true;
    ending->ended.notify_all();
  }).detach();
  std::unique_lock<std::mutex> guard(ending->lock);
  if (ending->ended.wait_for(guard, limit, [&] { return ending->done; })) return;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "%s.%s (%s): did not end within %lld s\n", test ? test->test_suite_name() : "?",
               test ? test->name() : "?", what, static_cast<long long>(limit.count()));
  std::fflush(stderr);
  std::_Exit(1);
}
