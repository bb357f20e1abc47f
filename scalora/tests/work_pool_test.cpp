// The batch's pool of threads: jobs run at once on kept threads, a full
// pool refuses work instead of queueing it behind a busy thread, and the
// pictures of one tool share its threads.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>

#include "batch_test_support.h"
#include "image_error.h"
#include "image_tool.h"
#include "codecs/jpeg_codec.h"
#include "test_files.h"
#include "work_pool.h"

namespace {

// The pools live on the heap, as the tool keeps its pool: a thread checker
// confuses a lock on the stack with an earlier one at the same address.
TEST(WorkPool, JobsRunOnThreadsKeptBetweenThem) {
  const auto owned = std::make_unique<TWorkPool>(4);
  TWorkPool& pool = *owned;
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
  const auto owned = std::make_unique<TWorkPool>(3);
  TWorkPool& pool = *owned;
  struct TMeeting {
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool release = false;
  };
  const auto meeting = std::make_unique<TMeeting>();
  auto& [mutex, changed, arrived, release] = *meeting;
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
// pool never holds more threads than one picture's stages use at once
// (at most three resample bands beside the caller's), however many
// pictures pass through it.
TEST(WorkPool, PicturesOfOneToolShareItsThreads) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.png"));
  batch_test::WriteImage(path, 1200, 1000, imgPNG);
  TImageTool tool;
  tool.TargetWidth = 300;
  tool.TargetHeight = 300;
  for (int i = 0; i < 6; ++i) {
    tool.LoadAndResize(path);
    ASSERT_TRUE(tool.Streamed());
    tool.LoadFromFile(path);
    tool.Resize();
  }
  EXPECT_GE(tool.Pool().Threads(), 1);
  EXPECT_LE(tool.Pool().Threads(), 3);
}

// Decodes `whole` with a pool and without one: the same pixels, and for
// the first half of the file the same message.
void CheckSplitDecode(const QByteArray& whole) {
  const auto owned = std::make_unique<TWorkPool>();
  auto decode = [&](const QByteArray& bytes, TWorkPool* pool) {
    TJpegCodec codec;
    codec.SetWorkPool(pool);
    return codec.DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
  };
  const auto single = decode(whole, nullptr);
  const auto split = decode(whole, owned.get());
  ASSERT_EQ(split->Width(), single->Width());
  for (int y = 0; y < single->Height(); ++y) {
    ASSERT_EQ(std::memcmp(split->Row(y), single->Row(y), single->RowBytes()), 0) << "row " << y;
  }
  const QByteArray cut = whole.left(whole.size() / 2);
  auto message = [&](TWorkPool* pool) {
    try {
      decode(cut, pool);
    } catch (const EImageError& error) {
      return error.Message();
    }
    return QString();
  };
  EXPECT_FALSE(message(nullptr).isEmpty());
  EXPECT_EQ(message(owned.get()), message(nullptr));
}

// A large colour JPEG decoded with a pool (the entropy decoding on a thread
// of its own where the machine has the cores) gives the pixels a single
// decoder gives, and a cut file fails with the same message. The pictures
// are a smooth one and a noisy one, whose many nonzero coefficients fill
// the ring between the threads several times over.
TEST(WorkPool, JpegDecodedBesideItsEntropyDecoderIsIdentical) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.jpg"));
  batch_test::WriteImage(path, 1500, 1100, imgJPG);
  QByteArray noisy;
  {
    TImageBuffer image(1500, 1100, TPixelFormat{});
    std::mt19937 random(3);
    for (int y = 0; y < image.Height(); ++y) {
      for (size_t i = 0; i < image.RowBytes(); ++i) image.Row(y)[i] = static_cast<uint8_t>(random());
    }
    QBuffer buffer(&noisy);
    buffer.open(QIODevice::WriteOnly);
    TJpegCodec codec;
    codec.SetQuality(95);
    codec.Encode(image, buffer);
  }
  for (const QByteArray& whole : {test_files::ReadFile(path), noisy}) {
    CheckSplitDecode(whole);
  }
}

// A TIFF large enough for several strips is compressed on the pool's
// threads and reads back as it was, for 8- and 16-bit samples alike.
TEST(WorkPool, TiffStripsCompressedBesideEachOtherReadBack) {
  QTemporaryDir dir;
  for (const TPixelFormat format :
       {TPixelFormat{8, false, false}, TPixelFormat{16, false, true}, TPixelFormat{8, true, false}}) {
    auto image = std::make_unique<TImageBuffer>(700, 500, format);
    uint32_t state = 7;
    for (int y = 0; y < image->Height(); ++y) {
      uint8_t* row = image->Row(y);
      for (size_t i = 0; i < image->RowBytes(); ++i) {
        row[i] = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
      }
    }
    const TImageBuffer expected = *image;
    const QString path = dir.filePath(QStringLiteral("strips.tif"));
    TImageTool writer;
    writer.SetImage(std::move(image));
    writer.OutputFormat = imgTIF;
    writer.SaveToFile(path);
    TImageTool reader;
    reader.LoadFromFile(path);
    ASSERT_EQ(reader.Image()->Format(), format);
    for (int y = 0; y < expected.Height(); ++y) {
      ASSERT_EQ(std::memcmp(reader.Image()->Row(y), expected.Row(y), expected.RowBytes()), 0) << "row " << y;
    }
  }
}

}  // namespace
