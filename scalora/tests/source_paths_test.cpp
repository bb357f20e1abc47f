// What a dropped or given path becomes, on a real folder tree: files taken
// as given, folders scanned for known extensions, everything else refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

#include <sys/stat.h>

#include "files/file_system.h"
#include "source_paths.h"
#include "test_files.h"

namespace {

using source_paths::TSourceKind;

class SourcePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("album/sub")));
    for (const char* name :
         {"photo.png", "readme.txt", "album/a.png", "album/B.JPG", "album/notes.txt", "album/sub/c.tif"}) {
      ASSERT_TRUE(test_files::WriteFile(Path(name), "x"));
    }
    // Neither a pipe nor a link to one is a picture, whatever its name says.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.png")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("album/pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Path("pipe.png"), Path("album/pipe-link.png")));
    ASSERT_TRUE(QFile::link(Path("readme.txt"), Path("readme-link")));
    ASSERT_TRUE(QFile::link(Path("album"), Path("album-link")));
    ASSERT_TRUE(QFile::link(Path("gone.png"), Path("dangling.png")));
    // A name whose bytes are not UTF-8 is a file like any other.
    const QByteArray raw = QFile::encodeName(dir_.path()) + "/photo\xFF.jpg";
    FILE* file = std::fopen(raw.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }

  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  // The collected files relative to the tree, sorted: a folder's order is
  // the file system's.
  QStringList Collected(const QString& path, bool recursive, const std::atomic<bool>* stop = nullptr) const {
    QStringList files;
    source_paths::Collect(path, recursive, stop, [&](const QString& file) {
      files << (file.startsWith(dir_.path()) ? QDir(dir_.path()).relativeFilePath(file) : file);
    });
    files.sort();
    return files;
  }

  QTemporaryDir dir_;
};

TEST_F(SourcePathsTest, EachKindOfPathBecomesWhatItStandsFor) {
  const QString raw_name = file_system::DecodePath(QByteArray("photo\xFF.jpg"));
  struct TCase {
    QString path;  // relative to the tree unless absolute or empty
    bool recursive;
    TSourceKind kind;
    QStringList files;
  };
  const TCase cases[] = {
      {"photo.png", false, source_paths::skFile, {"photo.png"}},
      // A file is taken as given, extension or not.
      {"readme.txt", false, source_paths::skFile, {"readme.txt"}},
      {"readme-link", false, source_paths::skFile, {"readme-link"}},
      {raw_name, false, source_paths::skFile, {raw_name}},
      {"album", false, source_paths::skFolder, {"album/B.JPG", "album/a.png"}},
      {"album", true, source_paths::skFolder, {"album/B.JPG", "album/a.png", "album/sub/c.tif"}},
      {"album-link", false, source_paths::skFolder, {"album-link/B.JPG", "album-link/a.png"}},
      {"missing.png", false, source_paths::skRefused, {}},
      {"dangling.png", false, source_paths::skRefused, {}},
      {"pipe.png", false, source_paths::skRefused, {}},
      {"/dev/null", false, source_paths::skRefused, {}},
      {"", false, source_paths::skRefused, {}},
  };
  for (const TCase& c : cases) {
    const QString path = c.path.isEmpty() || c.path.startsWith(QLatin1Char('/')) ? c.path : dir_.filePath(c.path);
    SCOPED_TRACE(path.toStdString() + (c.recursive ? " (recursive)" : ""));
    EXPECT_EQ(source_paths::KindOf(path), c.kind);
    EXPECT_EQ(Collected(path, c.recursive), c.files);
  }
}

TEST_F(SourcePathsTest, ARaisedStopFlagEndsAFolderScan) {
  const std::atomic<bool> stop{true};
  EXPECT_EQ(Collected(Path("album"), true, &stop), QStringList());
}

}  // namespace
