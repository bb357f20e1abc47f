// The batch's pool of threads: jobs run at once on kept threads, a full
// pool refuses work instead of queueing it behind a busy thread, and the
// pictures of one tool share its threads.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "batch_test_support.h"
#include "image_tool.h"
#include "work_pool.h"

namespace {

TEST(WorkPool, JobsRunOnThreadsKeptBetweenThem) {
  TWorkPool pool(4);
  int sum = 0;
  for (int i = 1; i <= 50; ++i) {
    const TWorkPool::THandle job = pool.Start([&sum, i] { sum += i; });
    ASSERT_TRUE(job);
    job->Wait();
  }
  EXPECT_EQ(sum, 1275);
  EXPECT_EQ(pool.Threads(), 1) << "one job at a time needs one thread";
}

// Jobs that wait for each other all run at once; one more than the cap is
// refused while they are busy, and taken once a thread is free again.
TEST(WorkPool, AFullPoolRefusesWork) {
  TWorkPool pool(3);
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  bool release = false;
  auto meet = [&] {
    std::unique_lock lock(mutex);
    ++arrived;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  };
  TWorkPool::THandle jobs[3];
  for (auto& job : jobs) {
    job = pool.Start(meet);
    ASSERT_TRUE(job);
  }
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return arrived == 3; });
  }
  EXPECT_FALSE(pool.Start([] {}));
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  for (auto& job : jobs) job->Wait();
  const TWorkPool::THandle later = pool.Start([] {});
  ASSERT_TRUE(later);
  later->Wait();
  EXPECT_EQ(pool.Threads(), 3);
}

TEST(WorkPool, JobGroupWithoutPoolUsesThreadsOfItsOwn) {
  std::atomic<int> runs{0};
  {
    TJobGroup group(nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(group.Start([&runs] { ++runs; }));
  }
  EXPECT_EQ(runs.load(), 3);
}

// Streamed and whole-image resizes of several pictures with one tool: the
// threads of the first picture serve the others.
TEST(WorkPool, PicturesOfOneToolShareItsThreads) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.png"));
  batch_test::WriteImage(path, 1200, 1000, imgPNG);
  TImageTool tool;
  tool.TargetWidth = 300;
  tool.TargetHeight = 300;
  tool.LoadAndResize(path);
  ASSERT_TRUE(tool.Streamed());
  tool.LoadFromFile(path);
  tool.Resize();
  const int threads = tool.Pool().Threads();
  EXPECT_GE(threads, 1);
  for (int i = 0; i < 4; ++i) {
    tool.LoadAndResize(path);
    tool.LoadFromFile(path);
    tool.Resize();
  }
  EXPECT_EQ(tool.Pool().Threads(), threads);
}

}  // namespace
