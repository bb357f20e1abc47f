// bench-links: scalora_engine
// Scalora's per-file work as the batch does it: load and resize, save.
//
//   scalora_resize_bench SRC OUT WIDTH HEIGHT FIT LEVEL
//       loads SRC, resizes it into WIDTH x HEIGHT with fitting method FIT,
//       saves OUT as JPEG at quality level LEVEL (0..10), and prints the time
//       of each step on stderr. bench/scalora_resize.sh runs it beside
//       ImageMagick and vipsthumbnail.
//   scalora_resize_bench
//       without arguments, times the resample alone on a synthetic
//       6000 x 4000 8-bit RGB image into 1920 x 1280 with the batch's
//       kernel, once per thread count and instruction set, so the resample's share can be read
//       apart from the codecs.
#include <QString>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>

#include "image_buffer.h"
#include "image_resampler.h"
#include "image_tool.h"
#include "image_types.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Smooth gradients plus a little noise: like a photo, costs the same as one.
std::unique_ptr<TImageBuffer> SyntheticImage(int w, int h) {
  auto image = std::make_unique<TImageBuffer>(w, h, TPixelFormat{8, false, false});
  std::mt19937 random(1);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = image->Row(y);
    for (int x = 0; x < w; ++x) {
      const unsigned noise = random() & 15;
      row[3 * x] = static_cast<uint8_t>((x * 255 / w + noise) & 255);
      row[3 * x + 1] = static_cast<uint8_t>((y * 255 / h + noise) & 255);
      row[3 * x + 2] = static_cast<uint8_t>(((x + y) & 255) ^ noise);
    }
  }
  return image;
}

int ResampleOnly() {
  const auto source = SyntheticImage(6000, 4000);
  const auto kernel = CreateImageResampler(kImageResampler);
  for (bool avx2 : {true, false}) {
    AllowAvx2RowLoops(avx2);
    for (int threads : {1, 2, 0}) {
      TImageBuffer destination(1920, 1280, source->Format());
      double best = 1e9;
      for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        ResampleImage(*source, destination, kernel.get(), threads);
        best = std::min(best, Seconds(start));
      }
      std::printf("resample 6000x4000 -> 1920x1280 rgb8, %s, %s: %.1f ms (best of 5)\n",
                  avx2 ? "AVX2 where present" : "baseline x86-64",
                  threads ? (threads == 1 ? "1 thread" : "2 threads") : "automatic threads", best * 1000.0);
    }
  }
  AllowAvx2RowLoops(true);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return ResampleOnly();
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s [SRC OUT WIDTH HEIGHT FIT LEVEL]\n", argv[0]);
    return 2;
  }
  try {
    TImageTool tool;
    tool.TargetWidth = std::atoi(argv[3]);
    tool.TargetHeight = std::atoi(argv[4]);
    tool.Fit = std::atoi(argv[5]);
    tool.OutputFormat = imgJPG;
    tool.JpegQuality = std::atoi(argv[6]);

    // As the batch does it: the rows are resampled while the file decodes.
    auto start = Clock::now();
    tool.LoadAndResize(QString::fromLocal8Bit(argv[1]));
    const double load = Seconds(start);
    start = Clock::now();
    tool.SaveToFile(QString::fromLocal8Bit(argv[2]));
    const double save = Seconds(start);
    std::fprintf(stderr, "load and resize %.3f s (%s), save %.3f s\n", load,
                 tool.Streamed() ? "streamed" : "whole image", save);
    tool.FreeImage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
