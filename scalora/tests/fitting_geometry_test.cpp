// The fitting geometry (target box, CalculateFit), CropAndPad, and Resize as
// a whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QTemporaryDir>

#include "image_error.h"
#include "image_resampler.h"
#include "image_tool.h"
#include "codecs/known_image_formats.h"
#include "reference_resampler.h"
#include "pixel_formats.h"

namespace {

// Every pixel different, in 8-bit steps so any format stores it exactly.
TPixel16 PatternPixel(int x, int y) {
  // Each channel is a value of 0 to 255 times 257, the exact 16-bit form of an 8-bit value (255 *
  // 257 = 65535). Pixel (1, 0) gets 7, 3, 1 and 14, each times 257.
  return {static_cast<uint16_t>((x * 7 + y) % 256 * 257), static_cast<uint16_t>((y * 11 + 3) % 256 * 257),
          static_cast<uint16_t>((x + y * 5) % 256 * 257), static_cast<uint16_t>((x * 13 + y * 3 + 1) % 256 * 257)};
}

std::unique_ptr<TImageBuffer> PatternImage(int w, int h, TPixelFormat format) {
  auto image = std::make_unique<TImageBuffer>(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, PatternPixel(x, y));
  return image;
}

// What the format keeps of a pixel: no alpha channel reads back opaque.
TPixel16 Stored(TPixel16 p, const TPixelFormat& format) {
  if (!format.alpha) p.a = 65535;
  return p;
}

// True only for equal size, equal format and equal pixels, with no tolerance, so the resize tests
// that use it demand bit-exact results.
bool SameImage(const TImageBuffer& a, const TImageBuffer& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || !(a.Format() == b.Format())) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.GetPixel(x, y) == b.GetPixel(x, y))) return false;
  return true;
}

// --------------------------------------------------------------- CalculateFit

struct FitCase {
  const char* name;
  int fit;
  TSize source;
  TSize box;
  bool noUpscale;
  // The size of the finished image. sourceRect is the part of the source that is read, and
  // placeRect is where that part lands on the canvas; right and bottom lie just outside.
  TSize canvas;
  TRect sourceRect;
  TRect placeRect;
};

std::string Text(const TRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}
std::string Text(const TSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// How the less obvious rows come about: a height of 800 makes 4000x3000 as wide as 4000 * 800 /
// 3000 = 1066.7, so 1067. Padding centres 800x600 with (800 - 600) / 2 = 100 rows above. Cropping
// to a square reads 3000 of the 4000 columns, from (4000 - 3000) / 2 = 500 on. Without upscaling
// the pad canvas still takes the box size, while the crop canvas shrinks to the source. In the odd
// margin row 67 lines leave 33, split 16 and 17.
const FitCase kFitCases[] = {
    // 4000x3000 into 800x800.
    {"stretch", 1, {4000, 3000}, {800, 800}, false, {800, 800}, {0, 0, 4000, 3000}, {0, 0, 800, 800}},
    {"width", 2, {4000, 3000}, {800, 800}, false, {800, 600}, {0, 0, 4000, 3000}, {0, 0, 800, 600}},
    {"height", 3, {4000, 3000}, {800, 800}, false, {1067, 800}, {0, 0, 4000, 3000}, {0, 0, 1067, 800}},
    {"inside", 4, {4000, 3000}, {800, 800}, false, {800, 600}, {0, 0, 4000, 3000}, {0, 0, 800, 600}},
    {"outside", 5, {4000, 3000}, {800, 800}, false, {1067, 800}, {0, 0, 4000, 3000}, {0, 0, 1067, 800}},
    {"inside and pad", 6, {4000, 3000}, {800, 800}, false, {800, 800}, {0, 0, 4000, 3000}, {0, 100, 800, 700}},
    {"outside and crop", 7, {4000, 3000}, {800, 800}, false, {800, 800}, {500, 0, 3500, 3000}, {0, 0, 800, 800}},
    // 640x480 into 1024x1024 without upscaling.
    {"no upscale stretch", 1, {640, 480}, {1024, 1024}, true, {640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"no upscale width", 2, {640, 480}, {1024, 1024}, true, {640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"no upscale height", 3, {640, 480}, {1024, 1024}, true, {640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"no upscale inside", 4, {640, 480}, {1024, 1024}, true, {640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"no upscale outside", 5, {640, 480}, {1024, 1024}, true, {640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    {"no upscale pad", 6, {640, 480}, {1024, 1024}, true, {1024, 1024}, {0, 0, 640, 480}, {192, 272, 832, 752}},
    {"no upscale crop", 7, {640, 480}, {1024, 1024}, true, {640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    // The same with upscaling.
    {"upscale pad", 6, {640, 480}, {1024, 1024}, false, {1024, 1024}, {0, 0, 640, 480}, {0, 128, 1024, 896}},
    {"upscale crop", 7, {640, 480}, {1024, 1024}, false, {1024, 1024}, {80, 0, 560, 480}, {0, 0, 1024, 1024}},
    // Ties to even: 4.5 -> 4, 7.5 -> 8.
    {"tie down", 3, {300, 200}, {1000, 3}, false, {4, 3}, {0, 0, 300, 200}, {0, 0, 4, 3}},
    {"tie up", 3, {300, 200}, {1000, 5}, false, {8, 5}, {0, 0, 300, 200}, {0, 0, 8, 5}},
    // An odd margin leaves its extra pixel at the bottom.
    {"odd margin", 6, {300, 200}, {101, 100}, false, {101, 100}, {0, 0, 300, 200}, {0, 16, 101, 83}},
    // Equal ratios: width-driven for "Inside", height-driven for "Outside".
    {"equal ratio inside", 4, {400, 300}, {800, 600}, false, {800, 600}, {0, 0, 400, 300}, {0, 0, 800, 600}},
    {"equal ratio outside", 5, {400, 300}, {800, 600}, false, {800, 600}, {0, 0, 400, 300}, {0, 0, 800, 600}},
    {"tall crop", 7, {300, 900}, {100, 100}, false, {100, 100}, {0, 300, 300, 600}, {0, 0, 100, 100}},
    // Sides that would round to nothing keep one pixel.
    {"thin width", 2, {1000, 1}, {10, 10}, false, {10, 1}, {0, 0, 1000, 1}, {0, 0, 10, 1}},
    {"thin crop", 7, {1000, 1}, {1, 1000}, false, {1, 1000}, {499, 0, 500, 1}, {0, 0, 1, 1000}},
    {"thin pad", 6, {1, 1000}, {100, 10}, false, {100, 10}, {0, 0, 1, 1000}, {49, 0, 50, 10}},
};

TEST(FittingGeometry, CalculateFitExamples) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    const TFitResult r = TImageTool::CalculateFit(c.fit, c.source, c.box, c.noUpscale);
    EXPECT_EQ(Text(r.canvasSize), Text(c.canvas));
    EXPECT_EQ(Text(r.sourceRect), Text(c.sourceRect));
    EXPECT_EQ(Text(r.placeRect), Text(c.placeRect));
  }
}

TEST(FittingGeometry, UnknownFitIsAnImageError) {
  for (int fit : {0, 8, -1}) {
    try {
      TImageTool::CalculateFit(fit, {10, 10}, {5, 5}, false);
      // Reached only when nothing was thrown; FAIL records and returns rather than throwing, so
      // the catch below cannot hide it.
      FAIL() << fit;
    } catch (const EImageError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unknown image fit (%1)").arg(fit));
    }
  }
  TImageTool tool;
  tool.SetImage(PatternImage(10, 10, kRgb8));
  // Compared by address: a refused Resize must leave the very same image object in place, not a
  // copy or a half-made result.
  const TImageBuffer* before = tool.Image();
  tool.TargetWidth = tool.TargetHeight = 5;
  tool.Fit = 0;
  EXPECT_THROW(tool.Resize(), EImageError);
  EXPECT_EQ(tool.Image(), before);
}

// Percentages apply to each side on its own, ties round to the even number, and a side that would
// vanish keeps 1: 3 x 5 at 200 and 10000 percent gives 6 x 500. Without the percentage flag the
// target is returned as given, whatever the source size.
TEST(FittingGeometry, EffectiveTargetBox) {
  struct Case {
    TSize source;
    bool percentage;
    TSize target;
    TSize expected;
  } cases[] = {
      {{801, 601}, true, {50, 50}, {400, 300}},  // 400.5 -> 400, 300.5 -> 300
      {{803, 605}, true, {50, 50}, {402, 302}},  // 401.5 -> 402, 302.5 -> 302
      {{40, 40}, true, {1, 1}, {1, 1}},          // 0.4 would leave nothing
      {{3, 5}, true, {200, 10000}, {6, 500}},   {{801, 601}, false, {1920, 1080}, {1920, 1080}},
  };
  for (const auto& c : cases) {
    TImageTool tool;
    tool.SetImage(std::make_unique<TImageBuffer>(c.source.width, c.source.height, kRgb8));
    tool.PercentageSize = c.percentage;
    tool.TargetWidth = c.target.width;
    tool.TargetHeight = c.target.height;
    EXPECT_EQ(Text(TSize{tool.GetTargetWidth(), tool.GetTargetHeight()}), Text(c.expected))
        << Text(c.source) << " " << Text(c.target);
  }
}

// ---------------------------------------------------------------- CropAndPad

// A crop whose rectangle starts at the origin but is smaller than the image
// still crops (the "nothing to do" shortcut applies only when the image
// already has the new size).
TEST(FittingCropAndPad, CropAnchoredAtTheOrigin) {
  auto image = PatternImage(301, 200, kRgb8);
  // Drops just the last column, 301 to 300; taking the origin and the equal height as nothing to
  // do would leave the width at 301.
  TImageTool::CropAndPad(image, 300, 200, 0, 0, TRect{0, 0, 300, 200}, TPixel16{0, 0, 0, 0});
  ASSERT_EQ(image->Width(), 300);
  ASSERT_EQ(image->Height(), 200);
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 13) ASSERT_EQ(image->GetPixel(x, y), Stored(PatternPixel(x, y), kRgb8));
}

// Each case lets the rectangle or its destination run over an edge. Source column 1 lands in
// canvas column 0 for the first, only source rows and columns 2 and 3 exist for the second, and in
// the third just canvas column 2 is covered, in rows 1 and 2.
TEST(FittingCropAndPad, ClipsToBothImages) {
  const TPixel16 background{257 * 9, 257 * 8, 257 * 7, 65535};
  struct Case {
    const char* name;
    int newWidth, newHeight, dstX, dstY;
    TRect source;
    bool opaque;
  } cases[] = {
      {"negative destination", 3, 3, -1, -1, {0, 0, 4, 4}, false},
      {"rectangle beyond the source", 5, 5, 1, 1, {2, 2, 6, 6}, true},
      {"destination beyond the canvas", 3, 3, 2, 1, {0, 0, 4, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = PatternImage(4, 4, kRgba16);
    // Opaque source pixels so that flattening keeps them as they are.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        TPixel16 p = PatternPixel(x, y);
        p.a = 65535;
        image->SetPixel(x, y, p);
      }
    // An alpha of 0 stands for no background, so uncovered pixels stay fully transparent; the
    // opaque case fills them with the background instead.
    const TPixel16 fill = c.opaque ? background : TPixel16{0, 0, 0, 0};
    TImageTool::CropAndPad(image, c.newWidth, c.newHeight, c.dstX, c.dstY, c.source, fill);
    ASSERT_EQ(image->Width(), c.newWidth);
    for (int y = 0; y < c.newHeight; ++y) {
      for (int x = 0; x < c.newWidth; ++x) {
        // Maps a canvas pixel back to the source pixel that should cover it. In the second case
        // canvas (2, 1) gives source (3, 2), which exists, while (3, 1) gives (4, 2): within the
        // rectangle but past the 4-pixel-wide source, so the fill is expected.
        const int sx = x - c.dstX + c.source.left;
        const int sy = y - c.dstY + c.source.top;
        const bool inside = sx >= c.source.left && sx < c.source.right && sy >= c.source.top && sy < c.source.bottom &&
                            sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
        TPixel16 expected = fill;
        if (inside) {
          expected = PatternPixel(sx, sy);
          expected.a = 65535;
        }
        EXPECT_EQ(image->GetPixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

// Source-over onto the opaque background, and an unchanged copy without one.
TEST(FittingCropAndPad, FlattensOntoAnOpaqueBackground) {
  // Expected values are (source * a + blue * (65535 - a)) / 65535: alpha 32768 keeps 32768 of red
  // and lets 65535 - 32768 = 32767 of blue through. Alpha 0 gives the background, 65535 the
  // source, and alpha 1 still adds 1 to red and green. The result is opaque in each case.
  const TPixel16 blue{0, 0, 65535, 65535};
  struct Case {
    TPixel16 source;
    TPixel16 flattened;
  } cases[] = {
      {{65535, 0, 0, 32768}, {32768, 0, 32767, 65535}},
      {{1, 2, 3, 0}, blue},
      {{100, 200, 300, 65535}, {100, 200, 300, 65535}},
      {{65535, 65535, 65535, 1}, {1, 1, 65535, 65535}},
  };
  for (const Case& c : cases) {
    // At the same size there is nothing to crop or pad, but flattening must not be skipped for
    // that reason.
    for (bool sameSize : {true, false}) {
      auto image = std::make_unique<TImageBuffer>(1, 1, kRgba16);
      image->SetPixel(0, 0, c.source);
      const int size = sameSize ? 1 : 2;
      TImageTool::CropAndPad(image, size, size, 0, 0, TRect{0, 0, 1, 1}, blue);
      EXPECT_EQ(image->GetPixel(0, 0), c.flattened) << c.source.r << " " << c.source.a << " same size " << sameSize;

      // With a transparent fill the pixel is copied, not blended, so even the colour under alpha
      // 0, (1, 2, 3, 0), must survive.
      auto copy = std::make_unique<TImageBuffer>(1, 1, kRgba16);
      copy->SetPixel(0, 0, c.source);
      TImageTool::CropAndPad(copy, 2, 2, 1, 1, TRect{0, 0, 1, 1}, TPixel16{0, 0, 0, 0});
      EXPECT_EQ(copy->GetPixel(1, 1), c.source);
      EXPECT_EQ(copy->GetPixel(0, 0), (TPixel16{0, 0, 0, 0}));
    }
  }
}

// -------------------------------------------------------------------- Resize

TEST(FittingResize, CountsEveryCall) {
  TImageTool tool;
  tool.TargetWidth = tool.TargetHeight = 4;
  for (int i = 1; i <= 3; ++i) {
    // Resize replaces the tool's image, so each round starts from a fresh 8 x 8 one; the counter
    // belongs to the tool and runs on across images.
    tool.SetImage(PatternImage(8, 8, kRgb8));
    tool.Resize();
    EXPECT_EQ(tool.Counter, i);
  }
}

// With source and box both 40 x 30 the scale is 1 for all seven fits, so none has anything to
// crop, pad or resample. The address shows that the image was not even replaced, the pixels that
// it was not altered in place.
TEST(FittingResize, SameSizeWithoutBackgroundLeavesTheImageAlone) {
  for (int fit = 1; fit <= 7; ++fit) {
    TImageTool tool;
    tool.SetImage(PatternImage(40, 30, kRgba8));
    const TImageBuffer* before = tool.Image();
    tool.Fit = fit;
    tool.TargetWidth = 40;
    tool.TargetHeight = 30;
    tool.Resize();
    EXPECT_EQ(tool.Image(), before) << fit;
    EXPECT_TRUE(SameImage(*tool.Image(), *PatternImage(40, 30, kRgba8))) << fit;
  }
}

TEST(FittingResize, SameSizeWithBackgroundIsStillFlattened) {
  TImageTool tool;
  auto image = std::make_unique<TImageBuffer>(2, 1, kRgba16);
  image->SetPixel(0, 0, {65535, 0, 0, 32768});
  image->SetPixel(1, 0, {5, 6, 7, 0});
  tool.SetImage(std::move(image));
  tool.TargetWidth = 2;
  tool.TargetHeight = 1;
  // Read from the low byte up: red 0x99, green 0x66, blue 0x33, each times 257 for 16 bits.
  tool.BackgroundColor = 0x00336699;  // 0x00BBGGRR
  tool.Resize();
  // Half of red over (0.6, 0.4, 0.2) of full scale: 0.6 * 32767 + 32768, then
  // 0.4 * 32767 and 0.2 * 32767, each rounded.
  EXPECT_EQ(tool.Image()->GetPixel(0, 0), (TPixel16{52428, 13107, 6553, 65535}));
  EXPECT_EQ(tool.Image()->GetPixel(1, 0), (TPixel16{0x99 * 257, 0x66 * 257, 0x33 * 257, 65535}));
}

// "Inside and Pad": the margins take the background, or black (transparent
// where there is alpha) without one.
TEST(FittingResize, PadsWithTheBackground) {
  struct Case {
    TPixelFormat format;
    uint32_t background;
    // The margin as read back from the result: a format without alpha gives 65535 even when no
    // background was set.
    TPixel16 margin;
  } cases[] = {
      {kRgb8, 0x000000FF, {65535, 0, 0, 65535}},
      {kRgb8, kNoBackgroundColor, {0, 0, 0, 65535}},
      {kRgba8, kNoBackgroundColor, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TImageTool tool;
    // 4 x 2 in a 4 x 4 box is placed at scale 1 with (4 - 2) / 2 = 1 row above and below, so
    // nothing is resampled and rows 1 and 2 must equal the source exactly.
    tool.SetImage(PatternImage(4, 2, c.format));
    tool.Fit = fitInsideAndPad;
    tool.TargetWidth = tool.TargetHeight = 4;
    tool.BackgroundColor = c.background;
    tool.Resize();
    const TImageBuffer& out = *tool.Image();
    ASSERT_EQ(out.Width(), 4);
    ASSERT_EQ(out.Height(), 4);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(out.GetPixel(x, 0), c.margin);
      EXPECT_EQ(out.GetPixel(x, 3), c.margin);
      for (int y = 1; y < 3; ++y) {
        TPixel16 expected = Stored(PatternPixel(x, y - 1), c.format);
        EXPECT_EQ(out.GetPixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

// The height already fits, so the scale is 1 and (6 - 2) / 2 = 2 columns go on each side; canvas
// column 0 shows source column 2.
TEST(FittingResize, OutsideAndCropTakesTheCentre) {
  TImageTool tool;
  tool.SetImage(PatternImage(6, 2, kRgb8));
  tool.Fit = fitOutsideAndCrop;
  tool.TargetWidth = tool.TargetHeight = 2;
  tool.Resize();
  ASSERT_EQ(tool.Image()->Width(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(tool.Image()->GetPixel(x, y), Stored(PatternPixel(x + 2, y), kRgb8));
}

// The resample step is the Lanczos one.
TEST(FittingResize, ResamplesWithLanczos) {
  for (bool enlarge : {false, true}) {
    TImageTool tool;
    tool.SetImage(PatternImage(40, 30, kRgb8));
    // The default fit keeps the proportions of 40 x 30, so the square box of 16 gives 16 x 12 and
    // the one of 64 gives 64 x 48, the sizes asked of the reference.
    tool.TargetWidth = tool.TargetHeight = enlarge ? 64 : 16;
    tool.Resize();
    const auto expected =
        reference::Resample(*PatternImage(40, 30, kRgb8), enlarge ? 64 : 16, enlarge ? 48 : 12, rsLanczos);
    EXPECT_TRUE(SameImage(*tool.Image(), *expected)) << enlarge;
  }
}

// At width 10 the height would be 1 * 10 / 1000 = 0.01 and round to 0, an empty image, so it is
// held at 1.
TEST(FittingResize, ThinImageKeepsAPixel) {
  TImageTool tool;
  tool.SetImage(PatternImage(1000, 1, kRgb8));
  tool.Fit = fitWidth;
  tool.TargetWidth = tool.TargetHeight = 10;
  tool.Resize();
  EXPECT_EQ(tool.Image()->Width(), 10);
  EXPECT_EQ(tool.Image()->Height(), 1);
}

// ------------------------------------------------------- streamed resizing

// 16-bit values that are no multiples of 257, so a narrowed channel shows.
std::unique_ptr<TImageBuffer> FineImage(int w, int h, TPixelFormat format) {
  auto image = std::make_unique<TImageBuffer>(w, h, format);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Where x + y is a multiple of 5 alpha is 0, so fully transparent pixels lie among partly
      // opaque ones, and a difference in how the two resize paths treat alpha can show up.
      image->SetPixel(
          x, y,
          TPixel16{static_cast<uint16_t>((x * 977 + y * 131) % 65536),
                   static_cast<uint16_t>((y * 1531 + x * 7) % 65536), static_cast<uint16_t>((x * y * 37 + 5) % 65536),
                   static_cast<uint16_t>((x + y) % 5 == 0 ? 0 : (x * 2311 + y * 499) % 65536)});
    }
  }
  return image;
}

void WriteSource(const TImageBuffer& image, int tag, const QString& path) {
  TImageTool tool;
  tool.SetImage(std::make_unique<TImageBuffer>(image));
  tool.OutputFormat = tag;
  tool.SaveToFile(path);
}

// The file at `path` resized into `box` by LoadFromFile and Resize
// (`whole`) and by LoadAndResize (`streamed`).
void ResizeBothWays(const QString& path, int fit, TSize box, uint32_t background, TImageTool& whole,
                    TImageTool& streamed) {
  // Both tools get the same settings before any loading, since LoadAndResize needs the size and
  // the fit while it reads.
  for (TImageTool* tool : {&whole, &streamed}) {
    tool->Fit = fit;
    tool->TargetWidth = box.width;
    tool->TargetHeight = box.height;
    tool->BackgroundColor = background;
  }
  whole.LoadFromFile(path);
  whole.Resize();
  streamed.LoadAndResize(path);
}

struct StreamSource {
  const char* name;
  int tag;
  TPixelFormat format;
  bool streams;  // false: the decoder needs the whole picture first
};

// LoadAndResize gives, to the bit, what LoadFromFile and Resize give: on
// the path that resamples rows as the decoder produces them and on the one
// that needs the whole picture, for every fitting method, shrinking and
// enlarging, with and without a background.
TEST(FittingResize, StreamedAndWholeImageResizesAreIdentical) {
  const StreamSource sources[] = {
      {"png rgb8", imgPNG, {8, false, false}, true},
      {"png rgba8", imgPNG, {8, false, true}, true},
      {"png rgb16", imgPNG, {16, false, false}, true},
      {"png rgba16", imgPNG, {16, false, true}, true},
      {"png grey alpha16", imgPNG, {16, true, true}, true},
      {"jpeg", imgJPG, kRgb8, true},
      {"bmp rgba", imgBMP, kRgba8, true},
      {"tiff rgba16", imgTIF, kRgba16, true},
  };
  // The source is 97 x 61: the first box shrinks it, the second enlarges it, and the third keeps
  // its width, so that some fits change nothing or only the height.
  const TSize boxes[] = {{40, 23}, {131, 170}, {97, 30}};
  const uint32_t backgrounds[] = {kNoBackgroundColor, 0x00336699};
  QTemporaryDir dir;
  for (const StreamSource& source : sources) {
    const QString path =
        dir.filePath(QStringLiteral("source") + TKnownImageFormats::Instance().GetDefaultExtension(source.tag));
    // Written once per source; the 7 * 3 * 2 = 42 combinations below all read this file.
    WriteSource(*FineImage(97, 61, source.format), source.tag, path);
    for (int fit = fitStretch; fit <= fitOutsideAndCrop; ++fit) {
      for (const TSize& box : boxes) {
        for (uint32_t background : backgrounds) {
          TImageTool whole;
          TImageTool streamed;
          ResizeBothWays(path, fit, box, background, whole, streamed);
          const std::string label = std::string(source.name) + " fit " + std::to_string(fit) + " box " +
                                    std::to_string(box.width) + "x" + std::to_string(box.height) + " background " +
                                    std::to_string(background);
          EXPECT_EQ(streamed.Counter, 1) << label;
          // A resize that resamples nothing needs no streaming.
          const TFitResult geometry = TImageTool::CalculateFit(fit, TSize{97, 61}, box, false);
          // Box 97 x 30 fitted by width, for example, gives 97 x 61 again: source and placed size
          // agree, so Streamed must be false there even for a source that can stream.
          const bool resamples = geometry.placeRect.Width() != geometry.sourceRect.Width() ||
                                 geometry.placeRect.Height() != geometry.sourceRect.Height();
          EXPECT_EQ(streamed.Streamed(), source.streams && resamples) << label;
          ASSERT_TRUE(SameImage(*streamed.Image(), *whole.Image())) << label;
        }
      }
    }
  }
}

// A picture large enough to be resampled on a thread of its own while it
// decodes gives the same result too: copied into the resampler's ring, or
// (JPEG, whole rows) decoded straight into it, also where the ring is
// filled more than once and where a crop takes part of each row.
TEST(FittingResize, StreamedResizeOfALargePictureIsIdentical) {
  struct TLargeSource {
    const char* name;
    int tag;
    TPixelFormat format;
    int width;
    int height;
  };
  // The JPEG heights of 1003 are no multiple of 8 or 16, so the last row of blocks is only partly
  // used.
  const TLargeSource sources[] = {
      {"large.png", imgPNG, kRgba8, 1100, 1000},
      {"wide.jpg", imgJPG, kRgb8, 3000, 1003},
      {"grey.jpg", imgJPG, {8, true, false}, 1100, 1003},
  };
  QTemporaryDir dir;
  for (const TLargeSource& source : sources) {
    const QString path = dir.filePath(QLatin1String(source.name));
    WriteSource(*FineImage(source.width, source.height, source.format), source.tag, path);
    // The crop reads part of each row for the 3000 x 1003 picture: a 301 x 199 box needs only 1003
    // * 301 / 199, about 1517, of its 3000 columns. For the two narrower pictures it cuts rows
    // instead.
    for (int fit : {fitInside, fitInsideAndPad, fitOutsideAndCrop}) {
      for (uint32_t background : {kNoBackgroundColor, uint32_t{0x00102030}}) {
        TImageTool whole;
        TImageTool streamed;
        ResizeBothWays(path, fit, TSize{301, 199}, background, whole, streamed);
        // Without this check two whole-image resizes would agree and prove nothing about
        // streaming.
        EXPECT_TRUE(streamed.Streamed()) << source.name << " " << fit;
        ASSERT_TRUE(SameImage(*streamed.Image(), *whole.Image())) << source.name << " " << fit << " " << background;
      }
    }
  }
}

// Pictures that must be whole first take the whole-image path, with the
// same result: a PNG with an eXIf orientation, and a planar TIFF.
TEST(FittingResize, SourcesThatNeedTheWholePictureAreResizedAlike) {
  for (const char* name : {"interlaced_rgb16.png", "planar_rgb8.tif", "exif_orientation_6.jpg", "rle8.bmp"}) {
    const QString path = QStringLiteral(SCALORA_FIXTURES "/codecs/") + QLatin1String(name);
    TImageTool whole;
    whole.Fit = fitInside;
    whole.TargetWidth = whole.TargetHeight = 5;
    TImageTool streamed;
    streamed.Fit = fitInside;
    streamed.TargetWidth = streamed.TargetHeight = 5;
    whole.LoadFromFile(path);
    whole.Resize();
    streamed.LoadAndResize(path);
    // LoadAndResize has to notice by itself that the file cannot be streamed and fall back without
    // an error.
    EXPECT_FALSE(streamed.Streamed()) << name;
    ASSERT_TRUE(SameImage(*streamed.Image(), *whole.Image())) << name;
  }
}

}  // namespace
