// Saving results as text: the three line formats, CSV quoting in the comma
// format, matching lines with the rescan of files whose scan stopped early,
// the file writer's replace and append modes and its messages, and the
// choices proposed before the save dialog opens.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <string>
#include <vector>

#include "scan/content_scanner.h"
#include "regex/regex_matcher.h"
#include "results/result_item.h"
#include "results/results_export.h"
#include "criteria/search_criteria.h"
#include "test_files.h"

namespace {

// 2021-06-15 12:34:56 UTC as a file time.
const FileTime kStamp = FileTimeFromUnix(1'623'760'496, 0);

// Expected lines take the date from the item itself, so they hold in any locale and time zone.
std::string Date(const ResultItem& item) { return item.DateText().toStdString(); }

// An unopenable file yields a marker instead of an empty string, so it cannot pass for an empty
// file in a comparison.
std::string ReadAllBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<unreadable>");
}

// Exports into memory. The items are not const for a reason: writing matching lines may rescan an
// item whose scan stopped early and so change it. Pass a copy where the original must stay
// partial.
std::string Export(const std::vector<ResultItem*>& items, const ExportSettings& settings, RegexMatcher& matcher,
                   SearchCriteria& criteria) {
  StringWriter writer;
  WriteExport(items, settings, matcher, criteria, writer);
  return writer.Text();
}

// --- CSV fields ------------------------------------------------------------

struct CsvCase {
  const char* field;
  const char* expected;
};

class CsvFieldTest : public testing::TestWithParam<CsvCase> {};

// A comma, a quote, a carriage return or a line feed makes a field quoted, and inner quotes are
// doubled: say "hi" becomes "say ""hi""". Spaces and tabs alone do not.
TEST_P(CsvFieldTest, QuotesOnlyFieldsThatWouldBreakTheLine) {
  EXPECT_EQ(CsvField(GetParam().field), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CsvFieldTest,
                         testing::Values(CsvCase{"", ""}, CsvCase{"/home/a/b.txt", "/home/a/b.txt"},
                                         CsvCase{"2 Ko", "2 Ko"}, CsvCase{"tab\there", "tab\there"},
                                         CsvCase{"/home/a,b.txt", "\"/home/a,b.txt\""},
                                         CsvCase{"say \"hi\"", "\"say \"\"hi\"\"\""}, CsvCase{"piece\r", "\"piece\r\""},
                                         CsvCase{"two\nlines", "\"two\nlines\""}));

// --- item lines ------------------------------------------------------------

struct ExportLineCase {
  int format;
  bool folder;
  const char* name;
  const char* expectedTemplate;  // PATH and DATE stand for the item's full path and date text
};

class ItemLineTest : public testing::TestWithParam<ExportLineCase> {};

// Builds both a file and a folder from the row and writes the one it asks for. The 1500 bytes show
// as "2 Ko" because started kilobytes count.
TEST_P(ItemLineTest, WritesOneLinePerItem) {
  const ExportLineCase& c = GetParam();
  FileResult file("/data/", c.name, 1500, kStamp);
  FolderResult folder("/data/", c.name, kStamp);
  // The cast gives both branches the common base type, so the reference binds to the item itself
  // without a copy.
  const ResultItem& item = c.folder ? static_cast<const ResultItem&>(folder) : file;
  std::string expected = c.expectedTemplate;
  // Every template must contain both markers: find would otherwise return npos and replace would
  // throw. The path goes in first, so a name in the table must not contain "DATE", or the next
  // line would replace the wrong place.
  expected.replace(expected.find("PATH"), 4, item.FullPath());
  expected.replace(expected.find("DATE"), 4, Date(item));

  StringWriter writer;
  WriteItemLine(item, c.format, writer);
  EXPECT_EQ(writer.Text(), expected);
}

// Folders have no size. The comma and tab formats keep the empty column so that the date stays in
// third place, while the text format drops it.
INSTANTIATE_TEST_SUITE_P(Table, ItemLineTest,
                         testing::Values(ExportLineCase{kExportText, false, "a.txt", "PATH   (2 Ko,  DATE)\n"},
                                         ExportLineCase{kExportText, true, "docs", "PATH   (DATE)\n"},
                                         ExportLineCase{kExportComma, false, "a.txt", "PATH,2 Ko,DATE\n"},
                                         ExportLineCase{kExportComma, true, "docs", "PATH,,DATE\n"},
                                         ExportLineCase{kExportTab, false, "a.txt", "PATH\t2 Ko\tDATE\n"},
                                         ExportLineCase{kExportTab, true, "docs", "PATH\t\tDATE\n"},
                                         // Mended fault: a comma in a path no longer splits it into two fields.
                                         ExportLineCase{kExportComma, false, "a,b.txt", "\"PATH\",2 Ko,DATE\n"},
                                         ExportLineCase{kExportTab, false, "a,b.txt", "PATH\t2 Ko\tDATE\n"}));

// --- matching lines ----------------------------------------------------------

class ExportContentsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = tree_.Root();
    // A hit in the first 50,000-byte chunk and one far behind it.
    std::string text = "needle, first\n";
    // Each line is 41 bytes, so the filler is 82,000 bytes and the last needle starts at byte
    // 82,014, well behind the first chunk. Fewer or shorter lines could put both hits in one
    // chunk, and the early stop would vanish.
    for (int i = 0; i < 2000; ++i) text += "filler line without the word we look for\n";
    text += "last needle\n";
    tree_.File("big.txt", text);
    // One hit line, 2000 filler lines, then the last hit: 1 + 2000 + 1 = 2002, counting from one.
    lastLine_ = 2002;

    criteria_.containingEnabled = true;
    criteria_.containingText = QStringLiteral("needle");
    criteria_.EOLUnix = true;
    // A fatal failure here keeps the test body from running with an unset expression.
    ASSERT_TRUE(matcher_.SetExpression(criteria_.containingText, false));
  }

  // The item as a search leaves it: scanned up to the chunk of its first hit.
  FileResult SearchedItem() {
    // The size is given as 0, not read from the disk, which is why the expected lines say "0 Ko".
    FileResult item(folder_, "big.txt", 0, kStamp);
    std::vector<char> work(kScanBufferSize), read(kScanBufferSize);
    // The final true asks for the early stop; the tests below rely on it leaving one hit and
    // FullyScanned() false.
    item.ScanContents(matcher_, work.data(), read.data(), kScanBufferSize, &criteria_, true);
    return item;
  }

  TempTree tree_;
  std::string folder_;
  int lastLine_ = 0;
  SearchCriteria criteria_;
  RegexMatcher matcher_;
};

TEST_F(ExportContentsTest, RescansAFileWhoseScanStoppedEarly) {
  // These checks guard the premise: with a full scan already done, the export would have nothing
  // to rescan and the test would prove nothing.
  FileResult item = SearchedItem();
  ASSERT_FALSE(item.FullyScanned());
  ASSERT_EQ(item.HitCount(), 1);

  ExportSettings settings;
  settings.format = kExportTab;
  settings.writeContents = true;
  std::vector<ResultItem*> items{&item};
  // The item's own line comes first, then number and text of each hit, then an empty line that
  // closes the file's block. The second hit can only come from the rescan, which updates this very
  // item.
  const std::string expected = item.FullPath() + "\t0 Ko\t" + Date(item) + "\n" + "1\tneedle, first\n" +
                               std::to_string(lastLine_) + "\tlast needle\n" + "\n";
  EXPECT_EQ(Export(items, settings, matcher_, criteria_), expected);
  EXPECT_TRUE(item.FullyScanned());
}

TEST_F(ExportContentsTest, QuotesMatchingLinesInTheCommaFormat) {
  FileResult item = SearchedItem();
  ExportSettings settings;
  settings.format = kExportComma;
  // Without item lines only the hits and the closing empty line remain. "needle, first" gets
  // quotes for its comma; the number and the other line need none.
  settings.writeFileLines = false;
  settings.writeContents = true;
  std::vector<ResultItem*> items{&item};
  EXPECT_EQ(Export(items, settings, matcher_, criteria_),
            "1,\"needle, first\"\n" + std::to_string(lastLine_) + ",last needle\n\n");
}

TEST_F(ExportContentsTest, WritesNoMatchingLinesForASearchByName) {
  FileResult item = SearchedItem();
  // The item still holds a recorded hit and writeContents is on, yet the criteria decide: no hits
  // are written, and no closing empty line either.
  criteria_.containingEnabled = false;
  ExportSettings settings;
  settings.format = kExportText;
  settings.writeContents = true;
  std::vector<ResultItem*> items{&item};
  EXPECT_EQ(Export(items, settings, matcher_, criteria_), item.DescribeItem() + "\n");
}

// An export job writes what the in-memory export writes, to a file (both
// modes) or as clipboard text, and leaves the items as they were: a file
// whose scan stopped early is rescanned on a copy.
TEST_F(ExportContentsTest, AJobWritesWhatTheExportWritesWithoutChangingTheItems) {
  FileResult partial = SearchedItem();
  // The comma in the name makes the comma format quote this path as well.
  FileResult other(folder_, "other, name.txt", 1500, kStamp);
  const std::vector<ResultItem*> items{&partial, &other};
  for (const int format : {kExportText, kExportComma, kExportTab}) {
    for (const bool toClipboard : {false, true}) {
      ExportSettings settings;
      settings.format = format;
      settings.writeContents = true;
      settings.toClipboard = toClipboard;
      // The file runs append, so "before\n" must come out in front of the export. In the clipboard
      // runs the same file shows that nothing was written to it.
      settings.replaceFile = false;
      QTemporaryDir dir;
      settings.path = dir.path() + QStringLiteral("/out.txt");
      ASSERT_TRUE(WriteExportFile(settings.path, true, "before\n", nullptr));
      // The in-memory export rescans what it is given. Using a copy keeps the original partial for
      // the job and for the later rounds of the loops.
      FileResult copy = partial;
      std::vector<ResultItem*> reference{&copy, &other};
      const std::string expected = Export(reference, settings, matcher_, criteria_);

      int finished = 0;
      {
        // The callback writes the counter by reference, so the counter is declared outside this
        // block, and it is read only once the job has been destroyed.
        ExportJob job(items, settings, matcher_, criteria_, [&finished] { ++finished; });
        while (!job.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(job.Cancelled());
        EXPECT_TRUE(job.ErrorText().isEmpty()) << job.ErrorText().toStdString();
        EXPECT_EQ(job.ItemsDone(), items.size());
        if (toClipboard) {
          EXPECT_EQ(job.TakeClipboardText().toStdString(), expected) << format;
        }
      }
      EXPECT_EQ(finished, 1);
      EXPECT_EQ(ReadAllBytes(settings.path), toClipboard ? "before\n" : "before\n" + expected) << format;
      // The job wrote the second hit too, but the item still has only the one the search found.
      EXPECT_FALSE(partial.FullyScanned());
      EXPECT_EQ(partial.HitCount(), 1);
    }
  }
}

// A cancelled job saves nothing: a replaced file and an appended one stay
// as they were, with no temporary file beside them.
TEST(ExportJobTest, ACancelledJobLeavesTheOldFileAsItWas) {
  // Owns the items; the job gets the plain pointers in the second vector, so this one must outlive
  // every job.
  std::vector<std::unique_ptr<ResultItem>> owned;
  std::vector<ResultItem*> items;
  // The large number keeps the job busy long enough for Cancel() to arrive before the last item,
  // which the ItemsDone() check below depends on.
  for (int i = 0; i < 300'000; ++i) {
    owned.push_back(std::make_unique<FileResult>("/data/some/folder/", "file" + std::to_string(i) + ".txt", i, kStamp));
    items.push_back(owned.back().get());
  }
  RegexMatcher matcher;
  SearchCriteria criteria;
  for (const bool replace : {true, false}) {
    QTemporaryDir dir;
    ExportSettings settings;
    settings.toClipboard = false;
    settings.replaceFile = replace;
    settings.path = dir.path() + QStringLiteral("/results.txt");
    ASSERT_TRUE(WriteExportFile(settings.path, true, "old results\n", nullptr));
    ExportJob job(items, settings, matcher, criteria, nullptr);
    job.Cancel();
    while (!job.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(job.Cancelled());
    EXPECT_LT(job.ItemsDone(), items.size());
    EXPECT_EQ(ReadAllBytes(settings.path), "old results\n") << (replace ? "replace" : "append");
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would also
    // be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("results.txt")});
  }
}

// --- files -------------------------------------------------------------------

TEST(ExportFileTest, ReplacesOrAppendsEveryByte) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/out.txt");
  std::string big;
  // Text of more than 25,000 bytes with numbered lines, so that a lost, repeated or swapped piece
  // would show in the comparison.
  for (int i = 0; big.size() < 25'000; ++i) big += "line " + std::to_string(i) + "\n";

  QString error;
  ASSERT_TRUE(WriteExportFile(path, true, "old text\n", &error));
  ASSERT_TRUE(WriteExportFile(path, false, big, &error));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), "old text\n" + big);
  // QFile refuses to open while it is already open, and the file is opened again after the next
  // write.
  file.close();

  // Much shorter than what it replaces, so any leftover of the old text would show behind it.
  ASSERT_TRUE(WriteExportFile(path, true, "new\n", &error));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), "new\n");
}

TEST(ExportFileTest, AppendingCreatesAMissingFile) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/fresh.txt");
  QString error;
  ASSERT_TRUE(WriteExportFile(path, false, "text\n", &error));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), "text\n");
}

TEST(ExportFileTest, SaysWhichFileCannotBeOpened) {
  QTemporaryDir dir;
  // The folder "missing" does not exist, so the file cannot be created; the message must name the
  // full path as it was passed in.
  const QString path = dir.path() + QStringLiteral("/missing/out.txt");
  QString error;
  EXPECT_FALSE(WriteExportFile(path, true, "x", &error));
  EXPECT_EQ(error, QStringLiteral("Unable to open file %1 for writing").arg(path));
}

// A pipe that nobody reads is refused at once instead of blocking the
// export for ever, replacing or appending.
TEST(ExportFileTest, APipeWithoutAReaderIsRefused) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/pipe");
  // A plain open for writing on a pipe waits until a reader comes, so losing the refusal would
  // make this test hang rather than fail.
  ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  for (const bool replace : {true, false}) {
    QString error;
    EXPECT_FALSE(WriteExportFile(path, replace, "x\n", &error));
    EXPECT_EQ(error, QStringLiteral("Unable to open file %1 for writing").arg(path));
  }
}

TEST(ExportFileTest, SaysWhenWritingFails) {
  // This Linux device opens normally but fails every write as if the disk were full, so the error
  // must be the one for writing, not the one for opening.
  QFile full(QStringLiteral("/dev/full"));
  if (!full.exists()) GTEST_SKIP() << "no /dev/full";
  QString error;
  EXPECT_FALSE(WriteExportFile(QStringLiteral("/dev/full"), true, std::string(30'000, 'x'), &error));
  EXPECT_EQ(error, QStringLiteral("Writing to file failed"));
}

// While it lasts, no file of this process may grow past `bytes`: a write
// beyond fails with EFBIG, as on a full disk, whatever the file system.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered: by default SIGXFSZ ends the process, and
  // only when it is ignored does the write return EFBIG.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Starts from the current values so that only the soft limit changes. Lowering the hard limit
    // could not be undone without privileges.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // Undoes the steps in reverse order, so the signal has its old handler back only when the low
  // limit is gone.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // Tests must check this first: with no limit in force the large write would simply succeed.
  bool Ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
  bool ok_ = false;
};

// A write that fails half-way (the file would outgrow the limit) keeps the
// old file exactly as it was, in both modes, and says so; replacing leaves
// no temporary file beside it.
TEST(ExportFileTest, AFailedWriteLeavesTheOldFileAsItWas) {
  for (const bool replace : {true, false}) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/results.txt");
    std::string old;
    // Ends at 3,010 bytes. Under the limit of 65,536 an append then has room for 62,526 of its
    // 200,000 bytes, so part of the text can reach the file before the write fails and has to be
    // taken back.
    for (int i = 0; old.size() < 3'000; ++i) old += "old line " + std::to_string(i) + "\n";
    QString error;
    ASSERT_TRUE(WriteExportFile(path, true, old, &error));
    {
      // The limit holds for the whole process, so its block covers just the failing write.
      FileSizeLimit limit(64 * 1024);
      ASSERT_TRUE(limit.Ok());
      EXPECT_FALSE(WriteExportFile(path, replace, std::string(200'000, 'n'), &error)) << replace;
    }
    EXPECT_EQ(error, QStringLiteral("Writing to file failed"));
    const std::string now = ReadAllBytes(path);
    // Compared as a bool so that a failure prints the two sizes instead of thousands of bytes.
    EXPECT_TRUE(now == old) << (replace ? "replace" : "append") << ": " << now.size() << " bytes, not " << old.size();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("results.txt")});
  }
}

// --- the proposed choices ------------------------------------------------------

struct ChoiceCase {
  const char* label;
  bool hadSelection, hadContaining, allFiles, writeContents;  // before
  bool hasSelection, containing;                              // now
  bool expectAllFiles, expectWriteContents;
};

class ExportChoicesTest : public testing::TestWithParam<ChoiceCase> {};

// Puts the remembered situation and choices in place, then announces the present one. With no
// selection the answer is all files, and without a contents search no matching lines; a selection
// or contents search that has just appeared sets its choice, and one that was there before leaves
// the user's choice alone.
TEST_P(ExportChoicesTest, FollowTheSituationAndKeepTheUsersChoice) {
  const ChoiceCase& c = GetParam();
  ExportSettings settings;
  settings.hadSelection = c.hadSelection;
  settings.hadContaining = c.hadContaining;
  settings.allFiles = c.allFiles;
  settings.writeContents = c.writeContents;
  PrepareExportChoices(settings, c.hasSelection, c.containing);
  EXPECT_EQ(settings.allFiles, c.expectAllFiles) << c.label;
  EXPECT_EQ(settings.writeContents, c.expectWriteContents) << c.label;
  // The present situation must be stored as the remembered one, or the next call would take it for
  // a new change and override the user's choice again.
  EXPECT_EQ(settings.hadSelection, c.hasSelection);
  EXPECT_EQ(settings.hadContaining, c.containing);
}

// Two rows differ only in whether the selection was there before: with allFiles true, a new
// selection turns it to false, while a lasting one keeps true.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportChoicesTest,
    testing::Values(ChoiceCase{"first export, nothing selected", false, false, false, false, false, false, true, false},
                    ChoiceCase{"a selection appeared", false, false, true, false, true, false, false, false},
                    ChoiceCase{"the selection stays: the user's choice stays", true, false, true, false, true, false,
                               true, false},
                    ChoiceCase{"the selection went away", true, false, false, false, false, false, true, false},
                    ChoiceCase{"a contents search appeared", false, false, true, false, false, true, true, true},
                    ChoiceCase{"contents search stays: the user's choice stays", false, true, true, false, false, true,
                               true, false},
                    ChoiceCase{"back to a name search", false, true, true, true, false, false, true, false}));

}  // namespace
