// The batch contract between the worker and its owner, through a recording
// prompter: the prompts and their exact texts, the answers' effects, the
// counts and item states, cancelling, the silent process run, and the files
// on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>

#include "batch_controller.h"
#include "batch_test_support.h"
#include "files/file_dates.h"
#include "image_buffer.h"
#include "image_processor_thread.h"
#include "store/settings.h"
#include "test_files.h"

namespace {

using batch_test::WriteImage;
using test_files::ReadFile;
using test_files::WriteFile;

struct ShownMessage {
  TPromptKind kind;
  QString text;
  unsigned buttons;
};

// Plays the user: replies come from a queue, so answers must be listed in the order the prompts
// will come. No lock is needed, since the worker hands its events to the thread that owns the
// batch.
class RecordingPrompter : public TBatchPrompter {
 public:
  std::vector<ShownMessage> shown;
  std::deque<TPromptButton> answers;  // pbCancel (the box closed) once used up
  std::vector<QString> failures;      // the lines of a silent run
  void ReportFailure(const QString& line) override { failures.push_back(line); }

  TPromptButton ShowMessage(TPromptKind kind, const QString& text, unsigned buttons) override {
    shown.push_back(ShownMessage{kind, text, buttons});
    // An unplanned prompt gets pbCancel instead of blocking the test; the count of shown messages
    // then reveals it.
    if (answers.empty()) return pbCancel;
    const TPromptButton answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Records progress and the start and finish calls, and passes item changes to a hook through which
// a test can act in the middle of a batch, such as cancelling or throwing.
class RecordingView : public TBatchView {
 public:
  std::vector<int> progress;
  std::function<void(int index, int state)> on_state;
  int started = 0;
  int finished = 0;

  void BatchStarted() override { ++started; }
  void BatchFinished() override { ++finished; }
  void ProgressChanged(int percent) override { progress.push_back(percent); }
  void ItemStateChanged(int index, int state) override {
    if (on_state) on_state(index, state);
  }
};

const TPromptButton kAnyOk = pbOk;

// Each test has its own temporary folder, with sources at the top and results in out/. The usual
// order is AddFiles, PutExistingTarget, queue the answers, run, then check.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    batch_test::EnsureCoreApplication();
    ASSERT_TRUE(dir_.isValid());
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Target(const QString& base) const { return dir_.filePath(QStringLiteral("out/") + base + ".png"); }

  // Files named a, b, c, ...; the names in `corrupt` hold no image.
  void AddFiles(int count, std::initializer_list<int> corrupt = {}) {
    for (int i = 0; i < count; ++i) {
      const QString path = Path(QString(QChar('a' + i)) + QStringLiteral(".png"));
      if (std::find(corrupt.begin(), corrupt.end(), i) != corrupt.end()) {
        // Named .png like the rest, so only decoding can show that it is no image.
        ASSERT_TRUE(WriteFile(path, "this is not a picture"));
      } else {
        // 40 x 20 fitted into the 16 x 16 box gives 16 x 8, so a width of 16 shows that a target
        // was really written by the batch.
        WriteImage(path, 40, 20, imgPNG);
      }
      controller_.Items.push_back(TBatchItem{path, fsPending});
    }
  }

  void PutExistingTarget(const QString& base) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("out")));
    // The text "old" is no image: reading it back proves the file was left alone, and loading the
    // target as a picture works only after an overwrite.
    ASSERT_TRUE(WriteFile(Target(base), "old"));
  }

  // StartBatch takes over the tool, so each run needs a fresh one. The pattern has no extension,
  // and a relative one is resolved against the source's folder.
  std::unique_ptr<TImageTool> Tool(const QString& pattern = QStringLiteral("out/%FILE%")) const {
    TSettings settings;
    settings.TargetWidth = 16;
    settings.TargetHeight = 16;
    settings.OutputFormat = imgPNG;
    settings.TargetPattern = pattern;
    auto tool = std::make_unique<TImageTool>();
    settings.ConfigureTool(*tool);
    return tool;
  }

  // Blocks until the worker is done, so the caller can check results without a race. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void RunBatch(const QString& pattern = QStringLiteral("out/%FILE%")) {
    ASSERT_TRUE(controller_.StartBatch(Tool(pattern)));
    controller_.WaitUntilIdle();
  }

  std::vector<int> States() const {
    std::vector<int> states;
    for (const TBatchItem& item : controller_.Items) states.push_back(item.State);
    return states;
  }

  QTemporaryDir dir_;
  RecordingPrompter prompter_;
  RecordingView view_;
  // Declared last because it refers to the prompter and the view: it is built after them and
  // destroyed before them.
  TBatchController controller_{prompter_, &view_};
};

TEST_F(BatchTest, CorruptSecondFileAsksAndYesContinues) {
  AddFiles(3, {1});
  prompter_.answers = {pbYes, kAnyOk};
  RunBatch();

  ASSERT_EQ(prompter_.shown.size(), 2u);
  const ShownMessage& prompt = prompter_.shown[0];
  EXPECT_EQ(prompt.kind, pkWarning);
  EXPECT_EQ(prompt.buttons, unsigned{pbYes | pbAbort | pbYesToAll});
  const QString prefix =
      QStringLiteral("An error occurred while processing an image:\n") + Path("b.png") + QStringLiteral("\n\nError: ");
  EXPECT_TRUE(prompt.text.startsWith(prefix)) << prompt.text.toStdString();
  EXPECT_TRUE(prompt.text.endsWith(QStringLiteral("\n\nContinue processing remaining images?")));
  // The closing question with its two line breaks is 39 characters, so passing needs at least 2
  // characters of error text between prefix and question.
  EXPECT_GT(prompt.text.size(), prefix.size() + 40) << "the error message is missing";

  EXPECT_EQ(prompter_.shown[1].kind, pkWarning);
  EXPECT_EQ(prompter_.shown[1].text,
            QStringLiteral("Finished processing images.\n\n2 file(s) processed.\n1 file(s) failed!"));
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsFailed, fsDone}));
  // The failed item keeps the message the prompt showed, for the list's tooltip.
  EXPECT_TRUE(controller_.Items[0].ErrorMessage.isEmpty());
  EXPECT_FALSE(controller_.Items[1].ErrorMessage.isEmpty());
  EXPECT_TRUE(prompt.text.contains(controller_.Items[1].ErrorMessage));
  // Percentages are rounded down: 1 of 3 is 33, 2 of 3 is 66. The failed file advances the
  // progress like the others.
  EXPECT_EQ(view_.progress, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(view_.started, 1);
  EXPECT_EQ(view_.finished, 1);
  EXPECT_FALSE(controller_.Processing());
  EXPECT_EQ(batch_test::LoadImage(Target("a")).width, 16);
  EXPECT_TRUE(QFile::exists(Target("c")));
  EXPECT_FALSE(QFile::exists(Target("b")));
  EXPECT_FALSE(controller_.RunFailed) << "only a process run fails";
}

// b fails and is asked about; c fails too but raises no second prompt, so only the closing message
// follows. Its counts still include both failures.
TEST_F(BatchTest, YesToAllSilencesLaterErrorPrompts) {
  AddFiles(4, {1, 2});
  prompter_.answers = {pbYesToAll, kAnyOk};
  RunBatch();
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[1].text,
            QStringLiteral("Finished processing images.\n\n2 file(s) processed.\n2 file(s) failed!"));
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsFailed, fsFailed, fsDone}));
}

// After an abort c keeps the state fsPending, yet the closing message counts it as skipped: the
// counts cover all three files, 1 + 1 + 1.
TEST_F(BatchTest, AbortInTheErrorPromptStopsTheBatch) {
  AddFiles(3, {1});
  prompter_.answers = {pbAbort, kAnyOk};
  RunBatch();
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[1].text, QStringLiteral("Finished processing images.\n\n1 file(s) processed.\n"
                                                    "1 file(s) skipped.\n1 file(s) failed!"));
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsFailed, fsPending}));
  EXPECT_FALSE(QFile::exists(Target("c")));
}

// The answer given for a also settles b. c has no file at its target, so it is still processed,
// which gives 1 processed and 2 skipped.
TEST_F(BatchTest, NoToAllSkipsEveryExistingTargetWithoutAskingAgain) {
  AddFiles(3);
  PutExistingTarget("a");
  PutExistingTarget("b");
  prompter_.answers = {pbNoToAll, kAnyOk};
  RunBatch();

  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[0].kind, pkWarning);
  EXPECT_EQ(prompter_.shown[0].text,
            QStringLiteral("Destination file name already exists, overwrite it?\n\n") + Target("a"));
  EXPECT_EQ(prompter_.shown[0].buttons, unsigned{pbYes | pbNo | pbAbort | pbNoToAll | pbYesToAll});
  EXPECT_EQ(prompter_.shown[1].kind, pkInformation);
  EXPECT_EQ(prompter_.shown[1].text,
            QStringLiteral("Finished processing images.\n\n1 file(s) processed.\n2 file(s) skipped."));
  EXPECT_EQ(States(), (std::vector<int>{fsSkipped, fsSkipped, fsDone}));
  EXPECT_EQ(ReadFile(Target("a")), QByteArray("old"));
  EXPECT_EQ(ReadFile(Target("b")), QByteArray("old"));
}

TEST_F(BatchTest, SingleAnswersAreAskedAgainForTheNextTarget) {
  AddFiles(3);
  PutExistingTarget("a");
  PutExistingTarget("b");
  PutExistingTarget("c");
  // Yes, No, and the box closed without a button (counts as No).
  prompter_.answers = {pbYes, pbNo, pbCancel, kAnyOk};
  RunBatch();
  ASSERT_EQ(prompter_.shown.size(), 4u);
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsSkipped, fsSkipped}));
  EXPECT_EQ(batch_test::LoadImage(Target("a")).width, 16);
  EXPECT_EQ(ReadFile(Target("b")), QByteArray("old"));
  EXPECT_EQ(ReadFile(Target("c")), QByteArray("old"));
}

TEST_F(BatchTest, YesToAllOverwritesWithoutAskingAgain) {
  AddFiles(2);
  PutExistingTarget("a");
  PutExistingTarget("b");
  prompter_.answers = {pbYesToAll, kAnyOk};
  RunBatch();
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsDone}));
  EXPECT_EQ(batch_test::LoadImage(Target("b")).width, 16);
}

// Whatever is at the target counts as an existing file, a dangling symbolic
// link and a folder too: the question comes, and No leaves it as it is.
TEST_F(BatchTest, AnyEntryAtTheTargetIsAnExistingFile) {
  AddFiles(2);
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("out/b.png")));
  const QString victim = Path("victim.png");
  // victim.png does not exist, so the link dangles. QFile::exists follows links and reports false
  // for it, so a check built on that alone would raise no question.
  ASSERT_TRUE(QFile::link(victim, Target("a")));
  prompter_.answers = {pbNo, pbNo, kAnyOk};
  RunBatch();
  ASSERT_EQ(prompter_.shown.size(), 3u);
  EXPECT_EQ(prompter_.shown[0].text,
            QStringLiteral("Destination file name already exists, overwrite it?\n\n") + Target("a"));
  EXPECT_EQ(prompter_.shown[1].text,
            QStringLiteral("Destination file name already exists, overwrite it?\n\n") + Target("b"));
  EXPECT_EQ(States(), (std::vector<int>{fsSkipped, fsSkipped}));
  // Saving through the link would have created victim.png.
  EXPECT_FALSE(QFile::exists(victim));
  EXPECT_EQ(QFileInfo(Target("a")).symLinkTarget(), victim);
}

// ProcessMode without SilentMode still shows prompts. Aborting at b marks the run as failed, but
// the exit code stays 0, unlike in the silent run further down, where it is 1.
TEST_F(BatchTest, AbortAtTheOverwriteQuestionFailsAProcessRun) {
  controller_.ProcessMode = true;
  AddFiles(3);
  PutExistingTarget("b");
  prompter_.answers = {pbAbort, kAnyOk};
  EXPECT_FALSE(controller_.RunCommandLineBatch(Tool())) << "a failed run that is not silent stays open";
  EXPECT_TRUE(controller_.RunFailed);
  EXPECT_EQ(controller_.ExitCode(), 0);
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsSkipped, fsPending}));
  EXPECT_EQ(ReadFile(Target("b")), QByteArray("old"));
  EXPECT_FALSE(QFile::exists(Target("c")));
}

TEST_F(BatchTest, CancelDuringTheSecondOfFiveLeavesThreeSkipped) {
  AddFiles(5);
  // The call for item 1 comes too late to stop b itself, which ends as fsDone; c, d and e are not
  // begun. Counts: 2 processed, 5 - 2 = 3 skipped.
  view_.on_state = [this](int index, int) {
    if (index == 1) controller_.CancelBatch();
  };
  prompter_.answers = {kAnyOk};
  RunBatch();
  EXPECT_EQ(controller_.ProcessedCount, 2);
  EXPECT_EQ(controller_.SkippedCount, 3);
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsDone, fsPending, fsPending, fsPending}));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text,
            QStringLiteral("Finished processing images.\n\n2 file(s) processed.\n3 file(s) skipped."));
  EXPECT_FALSE(QFile::exists(Target("c")));
}

// The next file is decoded while the current one is saved; what the batch
// writes and names must still be what reading the files one by one gives.
TEST_F(BatchTest, AFileTheBatchOverwritesBeforeItsTurnIsReadAsWritten) {
  // The large first file is resized onto the small second one, which is
  // then read again in its turn: 16 x 12 from the first, not 16 x 8.
  WriteImage(Path("a.png"), 1600, 1200, imgPNG);
  WriteImage(Path("b.png"), 40, 20, imgPNG);
  controller_.Items = {TBatchItem{Path("a.png"), fsPending}, TBatchItem{Path("b.png"), fsPending}};
  prompter_.answers = {pbYesToAll, kAnyOk};
  // The pattern puts both results at b.png beside the sources. Fitting 16 x 12 into the 16 x 16
  // box again changes nothing, so the height tells which content the second turn read.
  RunBatch(QStringLiteral("b"));
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsDone}));
  const batch_test::LoadedImage written = batch_test::LoadImage(Path("b.png"));
  EXPECT_EQ(written.width, 16);
  EXPECT_EQ(written.height, 12);
}

// A file decoded ahead gets only half the memory budget, so that two in
// flight stay near one's share; one that needs more is decoded in its turn.
TEST_F(BatchTest, AFileTooLargeToDecodeAheadIsDecodedInItsTurn) {
  WriteImage(Path("a.png"), 40, 20, imgPNG);
  // 400 x 300 is 120,000 pixels: 360,000 bytes at 3 per pixel and 480,000 at 4. Either is above
  // half the budget, 300,000, and below the whole.
  WriteImage(Path("b.png"), 400, 300, imgPNG);
  SetImageMemoryBudget(600'000);  // b takes 360,000 bytes or more, at most 480,000
  const auto restore = qScopeGuard([] { SetImageMemoryBudget(0); });
  controller_.Items = {TBatchItem{Path("a.png"), fsPending}, TBatchItem{Path("b.png"), fsPending}};
  prompter_.answers = {pbYesToAll, kAnyOk};
  RunBatch();
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsDone}));
}

// Only a, c and e yield files, and they take 1, 2 and 3. If failed files used up numbers, e would
// be named 5 and 2 would be missing.
TEST_F(BatchTest, TheCounterSkipsFailedFilesAsInTurn) {
  AddFiles(5, {1, 3});
  prompter_.answers = {pbYesToAll, kAnyOk};
  RunBatch(QStringLiteral("out/%COUNTER%"));
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsFailed, fsDone, fsFailed, fsDone}));
  for (const char* name : {"1", "2", "3"}) EXPECT_TRUE(QFile::exists(Target(name))) << name;
  EXPECT_FALSE(QFile::exists(Target("4")));
}

// With nobody to ask, an existing target ends the run: b is skipped and c is never begun. The
// return value true lets the program end, and exit code 1 passes the failure on.
TEST_F(BatchTest, SilentRunStopsAtTheFirstExistingTarget) {
  controller_.ProcessMode = true;
  controller_.SilentMode = true;
  AddFiles(3);
  PutExistingTarget("b");
  EXPECT_TRUE(controller_.RunCommandLineBatch(Tool()));
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_TRUE(controller_.RunFailed);
  EXPECT_EQ(controller_.ExitCode(), 1);
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsSkipped, fsPending}));
  EXPECT_EQ(ReadFile(Target("b")), QByteArray("old"));
  EXPECT_FALSE(QFile::exists(Target("c")));
}

// The failing file stops the run without a prompt; its name and error go to ReportFailure instead.
TEST_F(BatchTest, SilentRunStopsAtTheFirstFailure) {
  controller_.ProcessMode = true;
  controller_.SilentMode = true;
  AddFiles(3, {1});
  EXPECT_TRUE(controller_.RunCommandLineBatch(Tool()));
  EXPECT_TRUE(prompter_.shown.empty());
  ASSERT_EQ(prompter_.failures.size(), 1u) << "the failure is named, for the log";
  EXPECT_TRUE(prompter_.failures[0].startsWith(Path("b.png") + QStringLiteral(": ")));
  // The reported line is path, colon, space and message, so the message starts 2 characters after
  // the path. simplified() folds line breaks into spaces, as the reported line has them.
  EXPECT_EQ(controller_.Items[1].ErrorMessage.simplified(), prompter_.failures[0].mid(Path("b.png").size() + 2));
  EXPECT_EQ(controller_.ExitCode(), 1);
  EXPECT_EQ(States(), (std::vector<int>{fsDone, fsFailed, fsPending}));
  EXPECT_FALSE(QFile::exists(Target("c")));
}

// The batch was told to go on and ran to its end, yet one failure is enough to make
// RunCommandLineBatch return false. The exit code stays 0 because the run was not silent.
TEST_F(BatchTest, ProcessRunWithAFailureKeepsTheWindowOpen) {
  controller_.ProcessMode = true;
  AddFiles(2, {0});
  prompter_.answers = {pbYes, kAnyOk};
  EXPECT_FALSE(controller_.RunCommandLineBatch(Tool()));
  EXPECT_EQ(prompter_.shown.size(), 2u);
  EXPECT_TRUE(controller_.RunFailed);
  EXPECT_EQ(controller_.ExitCode(), 0);
}

// Three runs on one empty list share the prompter, so the number of shown messages adds up: 1
// after StartBatch, 2 after the process run, still 2 after the silent one.
TEST_F(BatchTest, EmptyList) {
  EXPECT_FALSE(controller_.StartBatch(Tool()));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].kind, pkInformation);
  EXPECT_EQ(prompter_.shown[0].text, QStringLiteral("No images to process."));

  controller_.ProcessMode = true;
  EXPECT_TRUE(controller_.RunCommandLineBatch(Tool())) << "nothing failed: the program ends";
  EXPECT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(controller_.ExitCode(), 0);

  controller_.SilentMode = true;
  EXPECT_TRUE(controller_.RunCommandLineBatch(Tool()));
  EXPECT_EQ(prompter_.shown.size(), 2u) << "a silent run shows nothing";
  EXPECT_EQ(controller_.ExitCode(), 0);
}

TEST_F(BatchTest, FinishedMessageCanBeTurnedOff) {
  controller_.ShowFinishedMessage = false;
  AddFiles(1);
  RunBatch();
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(States(), (std::vector<int>{fsDone}));
}

TEST_F(BatchTest, OutputFolderThatCannotBeCreatedFailsTheFile) {
  AddFiles(1);
  // A regular file where the pattern expects a folder makes creating blocker/sub fail, even for
  // root.
  ASSERT_TRUE(WriteFile(Path("blocker"), "a file, not a folder"));
  prompter_.answers = {pbYes, kAnyOk};
  RunBatch(dir_.path() + QStringLiteral("/blocker/sub/%FILE%"));
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_TRUE(prompter_.shown[0].text.contains(QStringLiteral("\n\nError: Failed to create directories: ") +
                                               Path("blocker/sub") + QStringLiteral("\n\n")))
      << prompter_.shown[0].text.toStdString();
  EXPECT_EQ(States(), (std::vector<int>{fsFailed}));
}

TEST_F(BatchTest, HandlerErrorEndsTheBatchAsFatal) {
  controller_.ProcessMode = true;
  AddFiles(3);
  // Throws at the first state change, when a is already counted, hence ProcessedCount 1. The error
  // belongs to no file, so it gives one pkError message instead of a question, and no finished
  // message.
  view_.on_state = [](int, int) { throw std::runtime_error("list view is gone"); };
  controller_.RunCommandLineBatch(Tool());
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].kind, pkError);
  EXPECT_EQ(prompter_.shown[0].text, QStringLiteral("list view is gone"));
  EXPECT_TRUE(controller_.RunFailed);
  EXPECT_EQ(controller_.ProcessedCount, 1);
  EXPECT_FALSE(QFile::exists(Target("b")));
}

timespec StatTime(const QString& path, bool access) {
  struct stat info {};
  EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  return access ? info.st_atim : info.st_mtim;
}

TEST_F(BatchTest, KeepModifiedDateCopiesTheLastWriteTimeOnly) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    // AddFiles appends and the first pass left a target, so both must go, or the second pass would
    // process two items and be asked about overwriting.
    controller_.Items.clear();
    QDir(Path("out")).removeRecursively();
    AddFiles(1);
    const QByteArray source = QFile::encodeName(Path("a.png"));
    // utimensat takes the access time first, then the modification time. It must come after
    // AddFiles, whose write sets new times. The odd nanoseconds show whether the part below a
    // second is carried over.
    timespec times[2] = {{1104537600, 0}, {978307200, 123456789}};  // access 2005, modified 2001
    ASSERT_EQ(utimensat(AT_FDCWD, source.constData(), times, 0), 0);
    controller_.KeepModifiedDate = keep;
    controller_.KeepCreatedDate = keep;  // cannot be set here; must not disturb anything
    controller_.ShowFinishedMessage = false;
    RunBatch();
    ASSERT_EQ(States(), (std::vector<int>{fsDone}));
    const timespec modified = StatTime(Target("a"), false);
    const timespec accessed = StatTime(Target("a"), true);
    EXPECT_EQ(modified.tv_sec == 978307200 && modified.tv_nsec == 123456789, keep);
    EXPECT_NE(accessed.tv_sec, 1104537600);
  }
}

// The thread body run on the calling thread, as an owner without an event
// loop to spare runs it: the events come in their order with the fields set.
TEST(ProcessorThreadTest, EventsInOrderOnTheCallingThread) {
  batch_test::EnsureCoreApplication();
  QTemporaryDir dir;
  WriteImage(dir.filePath("good.png"), 8, 8, imgPNG);
  ASSERT_TRUE(WriteFile(dir.filePath("bad.png"), "nope"));
  const QStringList sources = {dir.filePath("good.png"), dir.filePath("bad.png")};

  auto tool = std::make_unique<TImageTool>();
  tool->TargetWidth = 4;
  tool->TargetHeight = 4;
  tool->TargetPattern = QStringLiteral("%FILE%-small");
  TImageProcessorThread thread(std::move(tool));
  QStringList log;
  int next = 0;
  thread.OnStart = [&](TImageProcessorThread&) { log << "start"; };
  thread.OnNextFile = [&](TImageProcessorThread& t) {
    log << "next";
    if (next < sources.size()) {
      t.SourceFile = sources[next++];
    } else {
      // Cancelling from OnNextFile is how the owner says that it has run out of files; none is
      // processed after that.
      t.Cancel();
    }
  };
  thread.OnFileProcessed = [&](TImageProcessorThread& t) {
    log << QStringLiteral("processed %1 %2").arg(t.Result).arg(QFileInfo(t.TargetFile).fileName());
    if (t.Result == prFailed) log << (t.ErrorMessage.isEmpty() ? "no message" : "message");
  };
  thread.OnTargetFileExists = [&](TImageProcessorThread&) { log << "exists"; };
  thread.OnFinish = [&](TImageProcessorThread& t) { log << (t.FatalError ? "fatal" : "finish"); };
  thread.Execute();

  // Both numbers are t.Result; the second is prFailed, with an empty target name, hence the
  // trailing space. The third "next" is the one that cancels, and "exists" is absent because no
  // target was there yet.
  EXPECT_EQ(log, (QStringList{"start", "next", "processed 1 good-small.png", "next", "processed 4 ", "message", "next",
                              "finish"}));
  EXPECT_EQ(batch_test::LoadImage(dir.filePath("good-small.png")).width, 4);
}

// The exception comes before a file is set, so OnFileProcessed is not called and OnFinish reports
// it through FatalError and FatalMessage. OnStart is left unset, which Execute must tolerate.
TEST(ProcessorThreadTest, ErrorOutsideTheFileIsFatalAndStillFinishes) {
  batch_test::EnsureCoreApplication();
  TImageProcessorThread thread(std::make_unique<TImageTool>());
  QStringList log;
  thread.OnNextFile = [&](TImageProcessorThread&) { throw std::runtime_error("no list"); };
  thread.OnFileProcessed = [&](TImageProcessorThread&) { log << "processed"; };
  thread.OnFinish = [&](TImageProcessorThread& t) { log << (t.FatalError ? t.FatalMessage : "finish"); };
  thread.Execute();
  EXPECT_EQ(log, QStringList{"no list"});
}

// A small tree with known and unknown extensions in mixed case. The contents are a single x, so
// the scans can only go by name.
class AddPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.png", "B.JPEG", "readme.txt", ".hidden.gif", "sub/c.tif", "sub/deeper/d.bmp", "e.webp",
                             "f.AVIF", "g.heic", "h.heif", "i.hif", "j.heics"}) {
      const QString path = dir_.filePath(QString::fromUtf8(name));
      QDir().mkpath(QFileInfo(path).absolutePath());
      ASSERT_TRUE(WriteFile(path, "x"));
    }
    // A link back to the top must not make a recursive scan endless.
    ASSERT_TRUE(QFile::link(dir_.path(), dir_.filePath(QStringLiteral("sub/loop"))));
  }

  QStringList Paths() const {
    QStringList paths;
    for (const TBatchItem& item : controller_.Items) paths << QDir(dir_.path()).relativeFilePath(item.Path);
    return paths;
  }

  QTemporaryDir dir_;
  RecordingPrompter prompter_;
  TBatchController controller_{prompter_};
};

TEST_F(AddPathTest, FolderScanTakesKnownExtensionsOnly) {
  controller_.AddPath(dir_.path());
  QStringList paths = Paths();
  paths.sort();
  EXPECT_EQ(paths, (QStringList{".hidden.gif", "B.JPEG", "a.png", "e.webp", "f.AVIF", "g.heic", "h.heif", "i.hif"}));
}

// Following sub/loop would add entries such as sub/loop/a.png, so the exact list also proves that
// the link is not entered.
TEST_F(AddPathTest, RecursiveScanTakesSubfolders) {
  controller_.ScanRecursively = true;
  controller_.AddPath(dir_.path());
  QStringList paths = Paths();
  paths.sort();
  EXPECT_EQ(paths, (QStringList{".hidden.gif", "B.JPEG", "a.png", "e.webp", "f.AVIF", "g.heic", "h.heif", "i.hif",
                                "sub/c.tif", "sub/deeper/d.bmp"}));
}

// A file named directly skips the extension filter, and a repeated one is listed twice. The last
// two arguments name nothing on disk and are dropped. The given order is kept, so nothing is
// sorted.
TEST_F(AddPathTest, FilesAreTakenAsGivenAndOtherPathsDropped) {
  controller_.AddPaths({dir_.filePath("readme.txt"), dir_.filePath("a.png"), dir_.filePath("a.png"),
                        dir_.filePath("missing.png"), QStringLiteral("--process")});
  EXPECT_EQ(Paths(), (QStringList{"readme.txt", "a.png", "a.png"}));
}

}  // namespace
