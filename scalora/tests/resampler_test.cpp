// The resampler: kernels, weight tables, the per-contribution arithmetic, and
// the fast two-pass code held bit for bit to the reference in
// reference_resampler.h.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "image_error.h"
#include "image_resampler.h"
#include "image_tool.h"
#include "reference_resampler.h"
#include "pixel_formats.h"

namespace {

std::string FormatName(const TPixelFormat& f) {
  return std::string(f.grey ? "grey" : "rgb") + (f.alpha ? "a" : "") + std::to_string(f.bit_depth);
}

// Native samples drawn at random, with the extremes over-represented so that
// saturation and zero contributions are exercised.
std::unique_ptr<TImageBuffer> RandomImage(int w, int h, TPixelFormat format, uint32_t seed) {
  auto image = std::make_unique<TImageBuffer>(w, h, format);
  std::mt19937 random(seed);
  const int top = format.bit_depth == 16 ? 65535 : 255;
  std::uniform_int_distribution<int> pick(0, top + 40);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = image->Row(y);
    const int samples = w * format.Channels();
    for (int i = 0; i < samples; ++i) {
      int v = pick(random);
      if (v > top) v = v % 2 ? top : 0;
      if (format.bit_depth == 16) {
        const uint16_t s = static_cast<uint16_t>(v);
        std::memcpy(row + 2 * i, &s, 2);
      } else {
        row[i] = static_cast<uint8_t>(v);
      }
    }
  }
  return image;
}

std::unique_ptr<TImageBuffer> ConstantImage(int w, int h, TPixelFormat format, TPixel16 colour) {
  auto image = std::make_unique<TImageBuffer>(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, colour);
  return image;
}

// The first differing native byte, or -1.
int64_t FirstDifference(const TImageBuffer& a, const TImageBuffer& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || !(a.Format() == b.Format())) return -2;
  for (int y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.Row(y), b.Row(y), a.RowBytes()) != 0) {
      for (size_t i = 0; i < a.RowBytes(); ++i)
        if (a.Row(y)[i] != b.Row(y)[i]) return static_cast<int64_t>(y) * a.RowBytes() + i;
    }
  }
  return -1;
}

std::unique_ptr<TImageBuffer> Fast(const TImageBuffer& source, int w, int h, int kind, int threads,
                                   size_t cacheBytes = 0) {
  auto result = std::make_unique<TImageBuffer>(w, h, source.Format());
  ResampleImage(source, *result, CreateImageResampler(kind).get(), threads, cacheBytes);
  return result;
}

// ---------------------------------------------------------------- kernels

TEST(ResamplerKernel, ValuesAndRadii) {
  struct Case {
    int kind;
    double x;
    double value;
  } cases[] = {
      {rsBox, 0.0, 1.0},
      {rsBox, 0.7, 1.0},
      {rsLinear, 0.25, 0.75},
      {rsLinear, -0.25, 0.75},
      {rsLinear, 1.0, 0.0},
      {rsSpline, 0.0, 2.0 / 3},
      {rsSpline, 1.0, 1.0 / 6},
      {rsSpline, -1.5, 0.125 / 6},
      {rsSpline, 2.0, 0.0},
      {rsMitchell, 0.0, 8.0 / 9},
      {rsMitchell, 1.0, 1.0 / 18},
      {rsMitchell, 2.0, 0.0},
      {rsLanczos, 0.0, 1.0},
      {rsLanczos, 1.0, 0.0},
      {rsLanczos, 3.0, 0.0},
      {rsLanczos, -3.5, 0.0},
      {rsLanczos, 1.0 / 3, 0.810301},
  };
  for (const Case& c : cases) {
    auto kernel = CreateImageResampler(c.kind);
    ASSERT_TRUE(kernel);
    EXPECT_NEAR(kernel->Kernel(c.x), c.value, 1e-6) << "kind " << c.kind << " x " << c.x;
  }
  const double radii[] = {0, 1, 1, 2, 2, 3};
  for (int kind = 1; kind <= 5; ++kind) EXPECT_EQ(CreateImageResampler(kind)->Radius(), radii[kind]);
  EXPECT_EQ(CreateImageResampler(rsNearest), nullptr);
  EXPECT_EQ(kImageResampler, rsLanczos);
}

TEST(ResamplerKernel, UnknownSelectorIsAGeneralError) {
  for (int kind : {-1, 6, 100}) {
    const std::string text = "Unknown image resampler (" + std::to_string(kind) + ")";
    try {
      CreateImageResampler(kind);
      FAIL() << kind;
    } catch (const EImageError&) {
      FAIL() << "an engine error, expected a general one";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), text);
    }
    auto image = std::make_unique<TImageBuffer>(4, 4, kRgb8);
    TImageBuffer* before = image.get();
    EXPECT_THROW(TImageTool::Resample(image, 2, 2, kind), std::runtime_error);
    EXPECT_EQ(image.get(), before);
  }
}

// ----------------------------------------------------------- weight tables

struct TableCase {
  const char* name;
  int n;
  int m;
  int kind;
  int taps;
  std::vector<int> starts;
  std::vector<double> weights;  // empty: check only starts and taps
};

TEST(ResamplerWeightTable, Examples) {
  const TableCase cases[] = {
      {"shrink 10->3", 10, 3, rsLanczos, 4, {0, 3, 6}, {0.3, 0.3, 0.3, 0.1, 0.2, 0.3, 0.3, 0.2, 0.1, 0.3, 0.3, 0.3}},
      {"shrink 5->3", 5, 3, rsLanczos, 2, {0, 1, 3}, {0.6, 0.4, 0.2, 0.8, 0.4, 0.6}},
      {"shrink 4->2", 4, 2, rsLanczos, 2, {0, 2}, {0.5, 0.5, 0.5, 0.5}},
      {"enlarge 2->4 Lanczos",
       2,
       4,
       rsLanczos,
       2,
       {0, 0, 0, 0},
       {0.8524, 0.1476, 0.9228, 0.0772, 0.9717, 0.0283, 0.9968, 0.0032}},
      {"enlarge 2->4 linear",
       2,
       4,
       rsLinear,
       2,
       {0, 0, 0, 0},
       {0.125, 0.875, 0.375, 0.625, 0.625, 0.375, 0.875, 0.125}},
      {"enlarge 2->4 box", 2, 4, rsBox, 2, {0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1, 0}},
      {"enlarge 1->5", 1, 5, rsLanczos, 1, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}},
      {"same 3->3", 3, 3, rsLanczos, 1, {0, 1, 2}, {1, 1, 1}},
      {"shrink 3->1", 3, 1, rsLanczos, 3, {0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
      {"shrink 2->1", 2, 1, rsLanczos, 2, {0}, {0.5, 0.5}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto kernel = CreateImageResampler(c.kind);
    const TWeightTable t = BuildWeightTable(c.n, c.m, kernel.get());
    EXPECT_EQ(t.taps, c.taps);
    EXPECT_EQ(std::vector<int>(t.start.begin(), t.start.end()), c.starts);
    ASSERT_EQ(t.weights.size(), c.weights.size());
    for (size_t i = 0; i < c.weights.size(); ++i) EXPECT_NEAR(t.weights[i], c.weights[i], 1e-4) << "weight " << i;
  }
}

// Every table the engine builds is the reference's, bit for bit, and every
// shrink entry sums to one.
TEST(ResamplerWeightTable, MatchesReferenceAcrossLengths) {
  for (int kind = 1; kind <= 5; ++kind) {
    auto kernel = CreateImageResampler(kind);
    for (int n = 1; n <= 40; ++n) {
      for (int m = 1; m <= 40; ++m) {
        const TWeightTable t = BuildWeightTable(n, m, kernel.get());
        const reference::Table r = reference::BuildTable(n, m, kernel.get());
        ASSERT_EQ(t.taps, r.taps) << n << "->" << m;
        ASSERT_EQ(std::vector<int>(t.start.begin(), t.start.end()), r.start) << n << "->" << m;
        ASSERT_EQ(t.weights, r.weights) << n << "->" << m;
        for (int i = 0; i < m; ++i) {
          double sum = 0;
          for (int k = 0; k < t.taps; ++k) sum += t.Weights(i)[k];
          EXPECT_NEAR(sum, 1.0, 1e-5) << n << "->" << m << " entry " << i;
          EXPECT_LE(t.start[i] + t.taps, n);
        }
      }
    }
  }
}

// ------------------------------------------------------------- arithmetic

// Two pixels into one: each channel is round(a * 0.5) + round(b * 0.5), ties
// to even, saturated.
TEST(ResamplerArithmetic, TiesToEvenAndSaturation) {
  struct Case {
    uint16_t a;
    uint16_t b;
    uint16_t expected;
  } cases[] = {
      {1, 1, 0},              // 0.5 + 0.5 rounds to 0 + 0
      {3, 3, 4},              // 1.5 + 1.5 rounds to 2 + 2
      {2, 2, 2},              // exact halves
      {5, 0, 2},              // 2.5 rounds to 2
      {65535, 65535, 65535},  // 32768 + 32768 saturates
      {65535, 0, 32768},      // 32767.5 rounds to 32768
  };
  for (const Case& c : cases) {
    auto image = std::make_unique<TImageBuffer>(2, 1, kGrey16);
    image->SetPixel(0, 0, {c.a, c.a, c.a, 65535});
    image->SetPixel(1, 0, {c.b, c.b, c.b, 65535});
    TImageTool::Resample(image, 1, 1, rsLanczos);
    EXPECT_EQ(image->GetPixel(0, 0).r, c.expected) << c.a << " " << c.b;
  }
}

// Three contributions of 0.3 from a value of 1 give 0, not the rounded sum 1.
TEST(ResamplerArithmetic, RoundsEveryContribution) {
  auto image = ConstantImage(10, 1, kGrey16, {1, 1, 1, 65535});
  TImageTool::Resample(image, 3, 1, rsLanczos);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(image->GetPixel(x, 0).r, 0) << x;
}

// A transparent pixel keeps contributing its own colour; alpha is averaged
// on its own.
TEST(ResamplerArithmetic, AlphaIsAnIndependentChannel) {
  auto image = std::make_unique<TImageBuffer>(2, 1, kRgba16);
  image->SetPixel(0, 0, {65535, 0, 0, 0});
  image->SetPixel(1, 0, {0, 0, 65535, 65535});
  TImageTool::Resample(image, 1, 1, rsLanczos);
  EXPECT_EQ(image->GetPixel(0, 0), (TPixel16{32768, 0, 32768, 32768}));

  // Enlarging: the transparent red stays red where it dominates.
  image = std::make_unique<TImageBuffer>(2, 1, kRgba16);
  image->SetPixel(0, 0, {65535, 0, 0, 0});
  image->SetPixel(1, 0, {0, 0, 65535, 65535});
  TImageTool::Resample(image, 4, 1, rsLinear);
  // Linear 2->4 lower-pixel weights 0.125, 0.375, 0.625, 0.875.
  const uint16_t red[] = {8192, 24576, 40959, 57343};
  for (int x = 0; x < 4; ++x) {
    const TPixel16 p = image->GetPixel(x, 0);
    EXPECT_EQ(p.r, red[x]) << x;
    EXPECT_EQ(p.b, 65535 - red[x]) << x;
    EXPECT_EQ(p.a, p.b) << x;
    EXPECT_EQ(p.g, 0) << x;
  }
}

// 8-bit images: whatever the kernel and size, a constant image comes back
// exactly constant. (In 16 bits per-contribution rounding may move a
// constant by a few units, as the 0.3 case shows; the 8-bit quantisation
// after the resample absorbs that.)
TEST(ResamplerProperties, ConstantImagesStayConstant) {
  const struct {
    int w, h, nw, nh;
  } sizes[] = {{23, 17, 7, 5}, {23, 17, 60, 41}, {23, 17, 23, 4}, {23, 17, 90, 3},
               {1, 1, 5, 4},   {5, 1, 1, 7},     {240, 9, 2, 9},  {17, 23, 16, 24}};
  const TPixelFormat formats[] = {kRgb8, kRgba8, kGrey8};
  for (const auto& s : sizes) {
    for (const TPixelFormat& format : formats) {
      for (int kind = 0; kind <= 5; ++kind) {
        for (int v = 0; v < 256; ++v) {
          const uint16_t c = static_cast<uint16_t>(v * 257);
          const uint16_t a = static_cast<uint16_t>((255 - v) * 257);
          auto image = ConstantImage(s.w, s.h, format, {c, c, c, a});
          const TPixel16 expected = image->GetPixel(0, 0);
          TImageTool::Resample(image, s.nw, s.nh, kind);
          for (int y = 0; y < s.nh; ++y) {
            for (int x = 0; x < s.nw; ++x) {
              ASSERT_EQ(image->GetPixel(x, y), expected)
                  << s.w << "x" << s.h << "->" << s.nw << "x" << s.nh << " " << FormatName(format) << " kind " << kind
                  << " value " << v << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(ResamplerProperties, SameSizeLeavesTheImageObjectAlone) {
  auto image = RandomImage(9, 7, kRgba8, 1);
  TImageBuffer* before = image.get();
  const auto copy = RandomImage(9, 7, kRgba8, 1);
  TImageTool::Resample(image, 9, 7, rsLanczos);
  EXPECT_EQ(image.get(), before);
  EXPECT_EQ(FirstDifference(*image, *copy), -1);
}

// There is no empty image to draw nothing into: a size below one pixel is
// refused and the image kept.
TEST(ResamplerProperties, EmptyDestinationIsRefused) {
  for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-2, 5}}) {
    auto image = RandomImage(9, 7, kRgb8, 3);
    TImageBuffer* before = image.get();
    EXPECT_THROW(TImageTool::Resample(image, w, h, rsLanczos), EImageError) << w << "x" << h;
    EXPECT_EQ(image.get(), before);
  }
}

TEST(ResamplerProperties, ResultKeepsFormatAndColourProfile) {
  auto image = RandomImage(9, 7, kGreyAlpha8, 2);
  image->icc_profile = QByteArray("profile");
  TImageTool::Resample(image, 4, 13, rsLanczos);
  EXPECT_EQ(image->Width(), 4);
  EXPECT_EQ(image->Height(), 13);
  EXPECT_EQ(image->Format(), kGreyAlpha8);
  EXPECT_EQ(image->icc_profile, QByteArray("profile"));
}

// --------------------------------------------------- fast against reference
// Each case runs with 1 to 3 threads and with both compiled copies of the
// row loops (AVX2 where the processor has it, and plain x86-64).

struct SizeCase {
  int w, h, nw, nh;
};

TEST(ResamplerFastPath, MatchesReferenceBitForBit) {
  const SizeCase sizes[] = {
      {37, 23, 11, 7},                                    // shrink both axes
      {37, 23, 80, 50},                                   // enlarge both axes
      {37, 23, 37, 9},                                    // one axis the same
      {37, 23, 90, 5},                                    // enlarge one, shrink the other
      {1, 1, 5, 3},                                       // from a single pixel
      {1, 9, 6, 2},      {9, 1, 2, 6}, {64, 64, 63, 65},  // barely smaller and larger
      {250, 61, 3, 4},                                    // wide windows: 84 and 16 taps
      {41, 29, 1, 1},                                     // everything into one pixel
      {2100, 9, 150, 2},                                  // rows longer than one stretch of contributions
      {64, 8, 16, 2},                                     // interior weight 1/4: contributions that tie
      {3000, 2, 2, 1},                                    // windows wider than a stretch
  };
  const TPixelFormat formats[] = {kRgb8, kRgba8, kGrey8, kGreyAlpha8, kRgb16, kRgba16, kGrey16};
  uint32_t seed = 7;
  for (const SizeCase& s : sizes) {
    for (const TPixelFormat& format : formats) {
      const auto source = RandomImage(s.w, s.h, format, ++seed);
      for (int kind = 0; kind <= 5; ++kind) {
        const auto expected = reference::Resample(*source, s.nw, s.nh, kind);
        for (int threads : {1, 2, 3}) {
          for (bool avx2 : {false, true}) {
            AllowAvx2RowLoops(avx2);
            const auto actual = Fast(*source, s.nw, s.nh, kind, threads);
            AllowAvx2RowLoops(true);
            ASSERT_EQ(FirstDifference(*actual, *expected), -1)
                << s.w << "x" << s.h << "->" << s.nw << "x" << s.nh << " " << FormatName(format) << " kind " << kind
                << " threads " << threads << (avx2 ? " avx2 allowed" : " baseline loops");
          }
        }
      }
    }
  }
}

// A cache too small for the vertical window recomputes rows and still gives
// the same image.
TEST(ResamplerFastPath, SmallRowCacheGivesTheSameImage) {
  const auto source = RandomImage(30, 200, kRgba16, 99);
  const auto expected = reference::Resample(*source, 7, 9, rsLanczos);  // 23 vertical taps
  for (size_t cache : {size_t{1}, size_t{7 * 32 * 5}, size_t{7 * 32 * 22}}) {
    const auto actual = Fast(*source, 7, 9, rsLanczos, 2, cache);
    EXPECT_EQ(FirstDifference(*actual, *expected), -1) << cache;
  }
}

// The public entry point runs the same code as the reference, at the default
// thread count, on an image big enough to be split.
TEST(ResamplerFastPath, ResampleOnALargerImage) {
  auto image = RandomImage(1100, 700, kRgb8, 5);
  const auto expected = reference::Resample(*image, 211, 149, rsLanczos);
  TImageTool::Resample(image, 211, 149, rsLanczos);
  EXPECT_EQ(FirstDifference(*image, *expected), -1);
}

}  // namespace
