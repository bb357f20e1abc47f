#include <gtest/gtest.h>

#include <QTemporaryDir>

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
    WriteBytes(path, c.bytes);
    EXPECT_EQ(JoinLoadedLines(ReadTextLines(path, kPostFileCap)), QString::fromUtf8(c.expected))
        << c.bytes.toStdString();
  }
}

TEST(TessaryTextFile, SavingWritesLfLinesAndOneFinalBreak) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.txt"));
  WriteBytes(path, "old contents that are longer");
  WriteTextFile(path, QStringLiteral("caf\u00e9\r\n\r\nend"));
  EXPECT_EQ(ReadBytes(path), QByteArray("caf\xC3\xA9\n\nend\n"));
  // Round trip: the loaded text is what was saved.
  EXPECT_EQ(JoinLoadedLines(ReadTextLines(path, kPostFileCap)), QStringLiteral("caf\u00e9\r\n\r\nend"));
}

TEST(TessaryTextFile, ErrorsCarryRuntimeNumbers) {
  QTemporaryDir dir;
  try {
    ReadTextLines(dir.filePath(QStringLiteral("missing.txt")), kPostFileCap);
    ADD_FAILURE();
  } catch (const TessaryError& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  try {
    WriteTextFile(dir.filePath(QStringLiteral("no/such/folder/x.txt")), QStringLiteral("x"));
    ADD_FAILURE();
  } catch (const TessaryError& e) {
    EXPECT_EQ(e.number(), kErrPathNotFound);
  }
}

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
    const MenuFile file = ParseMenuLines({QStringLiteral("ok|1"), QStringLiteral("-"), bad, QStringLiteral("later|2")});
    EXPECT_TRUE(file.bad_line) << bad.toStdString();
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
    const MenuFile file = ReadMenuFile(QStringLiteral(TESSARY_DATA "/Config/") + QString::fromLatin1(name));
    EXPECT_FALSE(file.entries.isEmpty()) << name;
    EXPECT_FALSE(file.bad_line) << name;
  }
}

}  // namespace
}  // namespace tessary
