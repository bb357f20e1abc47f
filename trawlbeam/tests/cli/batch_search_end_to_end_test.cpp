// The built program's unattended mode (-o), run as a script would run it: no
// display server, no Qt platform chosen, and a home folder of its own so the
// user's real settings are never read or written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core_application.h"
#include "test_files.h"

namespace {

struct Outcome {
  int status = -1;
  std::string output;  // the -o file, empty when it was not written
  std::string err;
};

class BatchSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureCoreApplication();
    ASSERT_TRUE(home_.isValid());
  }

  // Stored options in the sandboxed settings file.
  void StoreOptions(const std::string& lines) {
    const QString folder = home_.path() + QStringLiteral("/.config/Marrowgate");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/Trawlbeam.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Options]\n" + lines).c_str());
  }

  Outcome Run(QStringList args, const QString& output = QString(), rlim_t fileSizeLimit = RLIM_INFINITY) {
    const QString out = output.isEmpty() ? home_.path() + QStringLiteral("/out.txt") : output;
    args.prepend(out);
    args.prepend(QStringLiteral("-o"));
    return RunProgram(args, out, fileSizeLimit);
  }

  // The program with exactly these arguments; output names the file to read
  // back afterwards. With a file size limit, the program's writes beyond it
  // fail as on a full disk.
  Outcome RunProgram(const QStringList& args, const QString& out, rlim_t fileSizeLimit = RLIM_INFINITY) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/.config"));
    QProcess process;
    process.setProcessEnvironment(env);
    // Relative output names land in the sandbox, never in the source tree.
    process.setWorkingDirectory(home_.path());
    if (fileSizeLimit != RLIM_INFINITY) {
      process.setChildProcessModifier([fileSizeLimit] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
      });
    }
    process.start(QStringLiteral(TRAWLBEAM_BIN), args);
    Outcome outcome;
    if (!process.waitForFinished(60'000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "trawlbeam did not end";
      return outcome;
    }
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.err = process.readAllStandardError().toStdString();
    QFile file(out);
    // Only a real file: /dev/full, say, would read forever.
    if (QFileInfo(out).isFile() && file.open(QIODevice::ReadOnly)) outcome.output = file.readAll().toStdString();
    return outcome;
  }

  QString Root() const { return tree_.RootText(); }

  // Splits text into lines at LF; a final LF ends the last line.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  // A result line with its date field replaced by DATE (the date text follows
  // the locale), after checking that there is one.
  static std::string WithoutDate(const std::string& line) {
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos || tab + 1 >= line.size()) return line;
    return line.substr(0, tab + 1) + "DATE";
  }

  QTemporaryDir home_;
  TempTree tree_;
  const std::string root_ = tree_.Root();
};

TEST_F(BatchSearchTest, WritesATabLineWithTheMatchingLinesAndABlankLinePerFile) {
  tree_.File("a.txt", "one needle\nnothing\nneedle two\n");
  tree_.File("b.txt", "hay\n");
  tree_.File("sub/c.txt", "NEEDLE\r\n");
  const Outcome outcome =
      Run({QStringLiteral("-d"), Root(), QStringLiteral("-c"), QStringLiteral("needle"), QStringLiteral("-s")});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.output);
  ASSERT_EQ(lines.size(), 7u) << outcome.output;
  lines[0] = WithoutDate(lines[0]);
  lines[4] = WithoutDate(lines[4]);
  // The root's own files come before those of its subfolders.
  EXPECT_EQ(lines, (std::vector<std::string>{root_ + "a.txt\t1 Ko\tDATE", "1\tone needle", "3\tneedle two", "",
                                             root_ + "sub/c.txt\t1 Ko\tDATE", "1\tNEEDLE", ""}));
}

TEST_F(BatchSearchTest, ANameSearchListsFoldersWithoutSize) {
  tree_.File("reports/2024.txt", "x");
  tree_.File("other/report.doc", "x");
  const Outcome outcome =
      Run({QStringLiteral("-d"), Root(), QStringLiteral("-f"), QStringLiteral("report*"), QStringLiteral("-s")});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.output);
  for (std::string& line : lines) line = WithoutDate(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{root_ + "other/report.doc\t1 Ko\tDATE", root_ + "reports\t\tDATE"}));
}

TEST_F(BatchSearchTest, WritesEveryHitOfALargeFileNotOnlyThoseOfItsFirstChunk) {
  std::string text;
  std::vector<std::string> expected;
  for (int line = 1; line <= 6000; ++line) {
    if (line % 1000 == 1) {
      text += "needle at " + std::to_string(line) + "\n";
      expected.push_back(std::to_string(line) + "\tneedle at " + std::to_string(line));
    } else {
      text += "a line of filler text that says nothing\n";
    }
  }
  ASSERT_GT(text.size(), 200'000u);
  tree_.File("big.log", text);
  const Outcome outcome = Run({QStringLiteral("-d"), Root(), QStringLiteral("-c"), QStringLiteral("needle")});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.output);
  ASSERT_EQ(lines.size(), expected.size() + 2) << outcome.output;
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), expected);
  EXPECT_EQ(lines.back(), "");
}

TEST_F(BatchSearchTest, StoredOptionsApplyUnlessTheCommandLineSaysOtherwise) {
  tree_.File("a.txt", "Needle\n");
  StoreOptions("MatchContentsCase=1\n");
  EXPECT_EQ(Run({QStringLiteral("-d"), Root(), QStringLiteral("-c"), QStringLiteral("needle")}).output, "");
  const Outcome outcome =
      Run({QStringLiteral("-d"), Root(), QStringLiteral("-c"), QStringLiteral("needle"), QStringLiteral("-cmn")});
  EXPECT_NE(outcome.output.find("1\tNeedle\n"), std::string::npos) << outcome.output;
}

struct StatusCase {
  const char* label;
  const char* flag;
  const char* value;
  bool missingOutputFolder;
  int status;
  const char* inFile;    // expected output file contents (null: no file)
  const char* onStderr;  // expected part of stderr (null: anything)
};

class BatchStatusTest : public BatchSearchTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(BatchStatusTest, TellsScriptsHowTheSearchWent) {
  const StatusCase& c = GetParam();
  tree_.File("a.txt", "x");
  const QString output = c.missingOutputFolder ? home_.path() + QStringLiteral("/none/out.txt") : QString();
  QStringList args{QStringLiteral("-d"), Root()};
  if (c.flag) args << QString::fromUtf8(c.flag) << QString::fromUtf8(c.value);
  args << QStringLiteral("-fdn");
  const Outcome outcome = Run(args, output);
  EXPECT_EQ(outcome.status, c.status) << c.label << "\n" << outcome.err;
  if (c.inFile) {
    EXPECT_EQ(outcome.output, c.inFile) << c.label;
  } else {
    EXPECT_FALSE(QFile::exists(output)) << c.label;
  }
  if (c.onStderr) {
    EXPECT_NE(outcome.err.find(c.onStderr), std::string::npos) << c.label << "\n" << outcome.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BatchStatusTest,
                         testing::Values(StatusCase{"nothing found", "-f", "^zzz$", false, 0, "", nullptr},
                                         StatusCase{"an invalid name expression", "-f", "(", false, 1,
                                                    "The expression: ( is not valid\n", nullptr},
                                         StatusCase{"an invalid containing expression", "-c", "a**", false, 1,
                                                    "The expression: a** is not valid\n", nullptr},
                                         StatusCase{"an output file that cannot be created", "-f", "a", true, 2,
                                                    nullptr, "Unable to open file "}));

TEST_F(BatchSearchTest, AFailedWriteIsNotReportedAsSuccess) {
  if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
  tree_.File("a.txt", "x");
  const Outcome outcome = Run({QStringLiteral("-d"), Root()}, QStringLiteral("/dev/full"));
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("Writing to file failed"), std::string::npos) << outcome.err;
}

// Output that stops half-way (the file may not grow past 4 KiB, as on a
// full disk) is no output: exit 2, the reason on stderr, no partial file.
TEST_F(BatchSearchTest, AFileWhoseWritingFailedIsRemoved) {
  for (int i = 0; i < 300; ++i) tree_.File("file" + std::to_string(i) + ".txt", "x");
  const QString out = home_.path() + QStringLiteral("/results.txt");
  const Outcome outcome = Run({QStringLiteral("-d"), Root()}, out, 4096);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("Writing to file failed"), std::string::npos) << outcome.err;
  EXPECT_FALSE(QFileInfo::exists(out));
  // Without the limit the same search writes every file.
  const Outcome whole = Run({QStringLiteral("-d"), Root()}, out);
  EXPECT_EQ(whole.status, 0);
  EXPECT_GT(whole.output.size(), 4096u);
}

TEST_F(BatchSearchTest, AnInvalidFolderIsWrittenIntoTheFile) {
  const Outcome outcome = Run({QStringLiteral("-d"), QStringLiteral("relative/folder")});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output.rfind("relative/folder/ n'est pas un répertoire de recherche valide.", 0), 0u)
      << outcome.output;
}

struct MissingOutputCase {
  const char* label;
  std::vector<const char*> args;  // ROOT stands for the tree's root
  const char* missingFlag;
};

class BatchMissingOutputTest : public BatchSearchTest, public testing::WithParamInterface<MissingOutputCase> {};

TEST_P(BatchMissingOutputTest, IsACommandLineErrorWithoutAnyWindow) {
  const MissingOutputCase& c = GetParam();
  tree_.File("a.txt", "x");
  QStringList args;
  for (const char* arg : c.args) args << (std::string(arg) == "ROOT" ? Root() : QString::fromUtf8(arg));
  // No display is offered: a window start would abort instead of exiting.
  const Outcome outcome = RunProgram(args, home_.path() + QStringLiteral("/out.txt"));
  EXPECT_EQ(outcome.status, 2) << c.label << "\n" << outcome.err;
  EXPECT_NE(outcome.err.find(std::string("Expecting a value for command line flag '-") + c.missingFlag +
                             "' but none provided"),
            std::string::npos)
      << c.label << "\n"
      << outcome.err;
  EXPECT_EQ(outcome.err.find("display"), std::string::npos) << c.label << "\n" << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchMissingOutputTest,
    testing::Values(MissingOutputCase{"-o last", {"-d", "ROOT", "-o"}, "o"}, MissingOutputCase{"-o alone", {"-o"}, "o"},
                    MissingOutputCase{"-oy followed by a flag", {"-oy", "-d", "ROOT"}, "o"},
                    MissingOutputCase{"a second -o without its value", {"-o", "first.txt", "-o"}, "o"}));

TEST_F(BatchSearchTest, NamesWithTabsAndLineBreaksStayOneRecordOfThreeFields) {
  const struct {
    const char* name;
    const char* field;  // how the name appears in the record
  } cases[] = {
      {"tab\there.txt", "tab\\there.txt"},
      {"line\nbreak.txt", "line\\nbreak.txt"},
      {"carriage\rreturn.txt", "carriage\\rreturn.txt"},
      {"both\\and\ttab.txt", "both\\\\and\\ttab.txt"},
      {"only\\backslash.txt", "only\\backslash.txt"},
      {"plain.txt", "plain.txt"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    tree_.File(c.name, "x");
    expected.push_back(root_ + c.field + "\t1 Ko\tDATE");
  }
  const Outcome outcome = Run({QStringLiteral("-d"), Root(), QStringLiteral("-f"), QStringLiteral("*.txt")});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = Lines(outcome.output);
  for (std::string& line : lines) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
    line = WithoutDate(line);
  }
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

TEST_F(BatchSearchTest, TheOutputFileInsideTheSearchedFolderIsNotAResult) {
  tree_.File("a.txt", "needle\n");
  const QString output = Root() + QStringLiteral("found.txt");
  const struct {
    const char* label;
    QStringList args;
    std::vector<std::string> expected;
  } cases[] = {
      {"by name", {QStringLiteral("-d"), Root()}, {root_ + "a.txt\t1 Ko\tDATE"}},
      // The output holds "needle" itself once the first record is written.
      {"by contents",
       {QStringLiteral("-d"), Root(), QStringLiteral("-c"), QStringLiteral("needle")},
       {root_ + "a.txt\t1 Ko\tDATE", "1\tneedle", ""}},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args, output);
    ASSERT_EQ(outcome.status, 0) << c.label << "\n" << outcome.err;
    std::vector<std::string> lines = Lines(outcome.output);
    if (!lines.empty()) lines[0] = WithoutDate(lines[0]);
    EXPECT_EQ(lines, c.expected) << c.label;
  }
}

// Files of every size, one of them with far more matching lines than a scan
// keeps before the writer takes over: each file's block holds every hit line
// once, in file order, after its record.
TEST_F(BatchSearchTest, EveryHitLineIsWrittenOnceWhateverTheFileHolds) {
  std::map<std::string, std::vector<std::string>> expected;  // file name -> its hit lines
  auto add = [&](const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i] + (i % 7 == 3 ? "\r\n" : "\n");
      if (lines[i].find("needle") != std::string::npos) {
        const std::string& line = lines[i];
        // Lines of 5,000 bytes or more are written as an excerpt around the match.
        const std::string shown = line.size() < 5000 ? line : line.substr(line.find("needle") - (5000 - 6) / 2, 5000);
        expected[name].push_back(std::to_string(i + 1) + "\t" + shown);
      }
    }
    tree_.File(name, text);
  };
  std::vector<std::string> dense;  // every line matches: megabytes of hit lines
  for (int i = 0; i < 40000; ++i) dense.push_back("needle number " + std::to_string(i) + " in a dense file");
  dense.push_back(std::string(3000, 'x') + "needle" + std::string(4000, 'y'));
  dense.push_back("the end, needle");
  add("dense.txt", dense);
  std::vector<std::string> sparse;  // a hit every few thousand lines
  for (int i = 0; i < 20000; ++i) sparse.push_back(i % 2999 == 5 ? "a needle here" : "hay and more hay");
  add("sparse.txt", sparse);
  add("small.txt", {"one", "needle two", "three"});
  add("none.txt", {"hay", "straw"});
  expected.erase("none.txt");

  const Outcome outcome = Run({QStringLiteral("-d"), Root(), QStringLiteral("-c"), QStringLiteral("needle")});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.output);
  std::map<std::string, std::vector<std::string>> written;
  for (std::size_t i = 0; i < lines.size();) {
    const std::string record = lines[i++];
    ASSERT_EQ(record.rfind(root_, 0), 0u) << "not a record: " << record.substr(0, 80);
    const std::string name = record.substr(root_.size(), record.find('\t') - root_.size());
    ASSERT_EQ(written.count(name), 0u) << name << " written twice";
    std::vector<std::string>& hits = written[name];
    while (i < lines.size() && !lines[i].empty()) hits.push_back(lines[i++]);
    ASSERT_LT(i, lines.size()) << name << ": no blank line after the hits";
    ++i;
  }
  ASSERT_EQ(written.size(), expected.size());
  for (const auto& [name, hits] : expected) {
    ASSERT_EQ(written[name].size(), hits.size()) << name;
    EXPECT_EQ(written[name], hits) << name;
  }
}

}  // namespace
