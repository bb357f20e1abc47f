/*
 * Tests the personal word list as a file: ReadWordList turns it into clean words, and
 * AddToWordList adds one word and writes the list back. Reading answers a missing, irregular or
 * too large file with an empty list, while adding throws a TessaryError whenever the list cannot
 * be kept whole.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "error_report.h"
#include "spell_word_list.h"
#include "test_files.h"

namespace tessary {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

TEST(TessaryPersonalWords, ReadsOneWordALine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(kPersonalWordsFile);
  // Mixes CRLF, LF and lone CR line ends, surrounding spaces, empty lines, a repeated word and a
  // last line without a break. Three words remain, in the order of their first appearance.
  WriteBytes(path, "Tessary\r\n  frobnitz \n\n\rTessary\ncaf\xC3\xA9");
  EXPECT_EQ(ReadWordList(path),
            (QStringList{QStringLiteral("Tessary"), QStringLiteral("frobnitz"), QStringLiteral("caf\u00e9")}));
  EXPECT_TRUE(ReadWordList(dir.filePath(QStringLiteral("missing.txt"))).isEmpty());
}

TEST(TessaryPersonalWords, ReadsOnlyRegularFilesWithinTheLimit) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
  EXPECT_TRUE(ReadWordList(dir.filePath(QStringLiteral("folder.txt"))).isEmpty());
  const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_TRUE(ReadWordList(fifo).isEmpty());  // at once, without waiting for a writer

  // A list past the limit is not read, nor written over (its words would
  // be lost).
  QByteArray big;
  while (big.size() <= kMaxWordListBytes) big += "word" + QByteArray::number(100000 + big.size()) + '\n';
  const QString path = dir.filePath(QStringLiteral("big.txt"));
  WriteBytes(path, big);
  EXPECT_TRUE(ReadWordList(path).isEmpty());
  // Reading gave an empty list for this file; were adding to trust that, it would replace the
  // whole list with the single new word.
  EXPECT_THROW(AddToWordList(path, QStringLiteral("new")), TessaryError);
  EXPECT_EQ(ReadBytes(path), big);
}

TEST(TessaryPersonalWords, AddingWritesTheWholeListOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(kPersonalWordsFile);
  AddToWordList(path, QStringLiteral("Tessary"));
  // The spaces around the word are trimmed before it is written.
  AddToWordList(path, QStringLiteral(" frobnitz "));
  // The word is already listed, so the file keeps its two lines.
  AddToWordList(path, QStringLiteral("Tessary"));
  EXPECT_EQ(ReadBytes(path), QByteArray("Tessary\nfrobnitz\n"));
}

TEST(TessaryPersonalWords, AFailedWriteIsReportedAndChangesNothing) {
  QTemporaryDir dir;
  // The missing parent folders are not created on the way; the write fails instead.
  EXPECT_THROW(AddToWordList(dir.filePath(QStringLiteral("no/such/folder/words.txt")), QStringLiteral("x")),
               TessaryError);
  const QString folder = dir.filePath(QStringLiteral("folder.txt"));
  QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
  EXPECT_THROW(AddToWordList(folder, QStringLiteral("x")), TessaryError);
  // The folder in the file's place must still be there, neither removed nor replaced by a new
  // file.
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

}  // namespace
}  // namespace tessary
