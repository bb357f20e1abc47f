/*
 * Tests text files and the menu files read from them. Loading splits bytes into lines and joins
 * them with CRLF for the editor; saving turns them back into LF lines, and ReplaceFileContents
 * swaps a file's contents as a whole or not at all. Failures arrive as a TessaryError whose number
 * tells the cause. Menu lines are parsed into entries, with a bad line recorded first and thrown
 * only on request.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include "error_report.h"
#include "menu_file.h"
#include "test_files.h"
#include "text_file.h"

namespace tessary {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

struct LoadCase {
  QByteArray bytes;
  const char* expected;  // UTF-8
};

TEST(TessaryTextFile, LoadingJoinsLinesWithCrLfAndDropsLeadingEmptyLines) {
  // A final break ends the last line and adds no empty one: "a\r\n\r\n" is the lines "a" and "",
  // joined to "a\r\n". Empty lines at the top vanish, those in the middle stay. Bytes that are not
  // valid UTF-8 are read as Windows-1252, so E9 becomes é and 80 the euro sign.
  const LoadCase cases[] = {
      {"a\r\nb\r\n", "a\r\nb"},
      {"a\nb\n", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"\r\n\r\nfirst\r\n\r\nlast\r\n", "first\r\n\r\nlast"},
      {"a\r\n\r\n", "a\r\n"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},        // UTF-8
      {"caf\xE9 \x80 \x93", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C"},  // Windows-1252
      {"\xEF\xBB\xBFhi", "hi"},                                        // byte-order mark
      {"", ""},
  };
  QTemporaryDir dir;
  for (const LoadCase& c : cases) {
    const QString path = dir.filePath(QStringLiteral("draft.txt"));
    // Every case reuses the same path; opening for writing empties the file, so nothing is left
    // from the case before.
    WriteBytes(path, c.bytes);
    EXPECT_EQ(JoinLoadedLines(ReadTextLines(path, kPostFileCap)), QString::fromUtf8(c.expected))
        << c.bytes.toStdString();
  }
}

TEST(TessaryTextFile, SavingWritesLfLinesAndOneFinalBreak) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.txt"));
  // Longer than the text saved next, so a file that was not cut to its new length would show a
  // remainder.
  WriteBytes(path, "old contents that are longer");
  WriteTextFile(path, QStringLiteral("caf\u00e9\r\n\r\nend"));
  EXPECT_EQ(ReadBytes(path), QByteArray("caf\xC3\xA9\n\nend\n"));
  // Round trip: the loaded text is what was saved.
  EXPECT_EQ(JoinLoadedLines(ReadTextLines(path, kPostFileCap)), QStringLiteral("caf\u00e9\r\n\r\nend"));
}

// Replacing a file: a link keeps pointing at its file, which gets the new
// text with its old permissions; a FIFO, or a link to one, is left as it is
// (through a temporary file renamed over it, it would have been replaced);
// a write that fails half-way leaves the old text whole.
TEST(TessaryTextFile, ReplacingKeepsLinksAndModesAndTouchesOnlyRegularFiles) {
  QTemporaryDir dir;
  const QString real = dir.filePath(QStringLiteral("Preferences.txt"));
  const QString link = dir.filePath(QStringLiteral("linked.txt"));
  WriteBytes(real, "old");
  // Sets a known mode, so that the 0600 expected below does not depend on the umask.
  ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(QFile::link(real, link));
  ReplaceFileContents(link, "new");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadBytes(real), QByteArray("new"));
  struct stat mode {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0600u);
  // The two are Preferences.txt and the link to it. Hidden entries are listed so that a temporary
  // file with a leading dot would be counted.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 2) << "no temporary file is left";

  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  const QString fifo_link = dir.filePath(QStringLiteral("fifo-link"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(fifo, fifo_link));
  for (const QString& path : {fifo, fifo_link}) {
    try {
      ReplaceFileContents(path, "text");
      // Reached only if no error was thrown.
      ADD_FAILURE() << path.toStdString();
    } catch (const TessaryError& e) {
      EXPECT_EQ(e.number(), kErrPathFileAccess);
    }
    struct stat status {};
    // Asks about the FIFO itself in both rounds; after the round through the link it must still be
    // a FIFO and not a regular file holding the text.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
  }

  // Half of a write that passes the file-size limit: the old text stays.
  const QString big = dir.filePath(QStringLiteral("big.txt"));
  WriteBytes(big, "whole");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  // Only the soft limit is lowered. The hard one stays as it was, which is what lets the process
  // raise the limit again afterwards.
  limit.rlim_cur = 4096;
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
  // error code that can be turned into a TessaryError.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The outcome is kept in a flag so that limit and handler, which hold for the whole process, are
  // restored before it is checked.
  bool threw = false;
  try {
    // 8192 bytes against a limit of 4096: the first half still fits, so the failure comes in the
    // middle of the data.
    ReplaceFileContents(big, QByteArray(8192, 'x'));
  } catch (const TessaryError&) {
    threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(ReadBytes(big), QByteArray("whole"));
}

TEST(TessaryTextFile, ErrorsCarryRuntimeNumbers) {
  QTemporaryDir dir;
  try {
    ReadTextLines(dir.filePath(QStringLiteral("missing.txt")), kPostFileCap);
    ADD_FAILURE();
  } catch (const TessaryError& e) {
    // The folder exists and the file does not; a missing folder, as in the save below, has a
    // number of its own.
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  try {
    WriteTextFile(dir.filePath(QStringLiteral("no/such/folder/x.txt")), QStringLiteral("x"));
    ADD_FAILURE();
  } catch (const TessaryError& e) {
    EXPECT_EQ(e.number(), kErrPathNotFound);
  }
}

// Six lines give four entries, as the comment and the empty line are skipped. The backslash and n
// stay two characters, text after a second bar is dropped, and "Empty|" is valid with an empty
// value because it has its bar.
TEST(TessaryMenuFile, ParsesEntriesSeparatorsAndComments) {
  const QStringList lines = {
      QStringLiteral("&Signature|Regards,\\nMe"),  QStringLiteral("# comment"), QString(), QStringLiteral("-"),
      QStringLiteral("Today|dt:dd.MM.yyyy|extra"), QStringLiteral("Empty|")};
  const MenuFile file = ParseMenuLines(lines);
  EXPECT_FALSE(file.bad_line);
  const QList<MenuEntry>& entries = file.entries;
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(entries[0], (MenuEntry{false, QStringLiteral("&Signature"), QStringLiteral("Regards,\\nMe")}));
  EXPECT_EQ(entries[1], (MenuEntry{true, QStringLiteral("-"), QString()}));
  EXPECT_EQ(entries[2], (MenuEntry{false, QStringLiteral("Today"), QStringLiteral("dt:dd.MM.yyyy")}));
  EXPECT_EQ(entries[3], (MenuEntry{false, QStringLiteral("Empty"), QString()}));
}

TEST(TessaryMenuFile, ALineWithoutABarStopsTheReadingWithAnError) {
  // " -" is not a separator (no trimming) and has no bar. The entries above
  // the bad line are kept for the menu; none below it.
  for (const QString& bad : {QStringLiteral("Just text"), QStringLiteral(" -")}) {
    // Parsing itself does not throw: it stops at the bad line and sets a flag, so a caller can
    // still use the entries above it and raise the error later.
    const MenuFile file = ParseMenuLines({QStringLiteral("ok|1"), QStringLiteral("-"), bad, QStringLiteral("later|2")});
    EXPECT_TRUE(file.bad_line) << bad.toStdString();
    // The two are "ok" and the separator; "later" stands below the bad line.
    EXPECT_EQ(file.entries.size(), 2) << bad.toStdString();
    try {
      file.ThrowIfBadLine();
      ADD_FAILURE() << bad.toStdString();
    } catch (const TessaryError& e) {
      EXPECT_EQ(e.number(), kErrSubscript);
    }
  }
}

TEST(TessaryMenuFile, ReadsTheShippedMenus) {
  for (const char* name : {"Menu_Insert.txt", "Menu_Web.txt"}) {
    // TESSARY_DATA has to expand to a string literal, since it is joined to the one beside it at
    // compile time.
    const MenuFile file = ReadMenuFile(QStringLiteral(TESSARY_DATA "/Config/") + QString::fromLatin1(name));
    EXPECT_FALSE(file.entries.isEmpty()) << name;
    EXPECT_FALSE(file.bad_line) << name;
  }
}

}  // namespace
}  // namespace tessary
