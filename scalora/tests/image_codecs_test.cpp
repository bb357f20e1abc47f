// The codecs through real files: round trips through the tool, the
// fixture files in layouts the encoders never write, orientation, ICC
// profiles, atomic saving, and damaged or hostile input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "codecs/graphic.h"
#include "image_error.h"
#include "codecs/image_orientation.h"
#include "image_tool.h"
#include "codecs/bmp_codec.h"
#include "codecs/known_image_formats.h"
#include "codecs/png_codec.h"
#include "test_files.h"
#include "pixel_formats.h"

#include <sys/resource.h>

namespace {

using test_files::ReadFile;
using test_files::WriteFile;
using ::testing::HasSubstr;

// SCALORA_FIXTURES has to be a string literal, because it is joined to "/codecs/" by literal
// concatenation inside QStringLiteral. The name goes through QLatin1String, so fixture names stay
// within Latin-1.
QString Fixture(const char* name) { return QStringLiteral(SCALORA_FIXTURES "/codecs/") + QLatin1String(name); }

// Rounds a 16-bit channel to the nearest 8-bit step and undoes the scaling by 257 exactly. 25700
// gives 100, 25828 still gives 100, and 25829 gives 101. The sum is computed as int, so 65535 +
// 128 does not wrap and the result stays at 255.
uint16_t Narrow(uint16_t v) { return static_cast<uint16_t>((v + 128) / 257); }

// Widens 8-bit channels to the full 16-bit range: 255 becomes 65535 and 200 becomes 51400, the
// byte 0xC8 repeated in both halves. Arguments must lie in 0 to 255, since the cast would silently
// wrap anything larger. Alpha defaults to opaque.
TPixel16 C8(int r, int g, int b, int a = 255) {
  return TPixel16{static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257),
                  static_cast<uint16_t>(a * 257)};
}
TPixel16 G8(int v, int a = 255) { return C8(v, v, v, a); }
// Takes the channels as 16-bit values without scaling, for pictures whose low bytes matter. The
// casts wrap anything outside 0 to 65535.
TPixel16 C16(int r, int g, int b, int a = 65535) {
  return TPixel16{static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b),
                  static_cast<uint16_t>(a)};
}

// Smooth ramps in every channel, so lossy codecs stay close; the 16-bit
// values are no multiples of 257, so a lost low byte shows.
std::unique_ptr<TImageBuffer> Gradient(int width, int height, TPixelFormat format) {
  auto image = std::make_unique<TImageBuffer>(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The divisors need a width and a height of at least 2. Alpha falls from 65535 in the left
      // column to 15535 in the right one and never reaches 0, so no pixel is fully transparent and
      // its colour always counts in the comparison.
      image->SetPixel(x, y,
                      C16(x * 65535 / (width - 1), y * 65535 / (height - 1), (x + y) * 65535 / (width + height - 2),
                          65535 - x * 50000 / (width - 1)));
    }
  }
  return image;
}

// Saves through a new tool each time, so no setting carries over from one call to the next. The
// tool takes ownership of its image, hence the copy, and the caller can go on comparing against
// the original. Callers pass a path whose extension agrees with the tag.
void Save(const TImageBuffer& image, int tag, const QString& path, int quality = 10) {
  TImageTool tool;
  tool.SetImage(std::make_unique<TImageBuffer>(image));
  tool.OutputFormat = tag;
  tool.JpegQuality = quality;
  tool.SaveToFile(path);
}

std::unique_ptr<TImageBuffer> Load(const QString& path) {
  TImageTool tool;
  tool.LoadFromFile(path);
  // The tool and its image end with this function, so the caller gets a copy. An EImageError from
  // LoadFromFile passes straight through, which the tests on damaged files rely on.
  return std::make_unique<TImageBuffer>(*tool.Image());
}

QString Describe(const TPixel16& p) { return QStringLiteral("(%1, %2, %3, %4)").arg(p.r).arg(p.g).arg(p.b).arg(p.a); }

// ---- round trips ----

struct RoundTripCase {
  const char* name;
  int tag;
  // The format the gradient is drawn in; the next field is the format expected back. The two
  // differ where the container cannot hold what it was given.
  TPixelFormat source;
  TPixelFormat loaded;
  int tolerance;  // largest difference per channel in 8-bit steps; 0 = exact
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Draws a gradient, saves it, loads it again and compares with what the source buffer holds. The
// size and format are checked first, because the pixel loop reads both pictures at the same
// positions and picks its comparison by the expected format.
TEST_P(RoundTripTest, PixelsAndFormatSurvive) {
  const RoundTripCase& c = GetParam();
  QTemporaryDir dir;
  const QString path =
      dir.filePath(QStringLiteral("image") + TKnownImageFormats::Instance().GetDefaultExtension(c.tag));
  // The odd width matters for formats that pad their rows: 37 pixels of three bytes are 111 bytes,
  // which a BMP row fills up to 112.
  const auto source = Gradient(37, 23, c.source);
  Save(*source, c.tag, path);
  const auto loaded = Load(path);
  ASSERT_EQ(loaded->Width(), 37);
  ASSERT_EQ(loaded->Height(), 23);
  EXPECT_EQ(loaded->Format(), c.loaded);
  int worst = 0;
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      // The wanted value is read back from the source buffer and not computed from the ramps, so
      // whatever the buffer does to a colour when it stores it as grey or in 8 bits is not counted
      // against the codec.
      const TPixel16 want = source->GetPixel(x, y);
      const TPixel16 got = loaded->GetPixel(x, y);
      const uint16_t want_channels[4] = {want.r, want.g, want.b, want.a};
      const uint16_t got_channels[4] = {got.r, got.g, got.b, got.a};
      // When the loaded format has no alpha, only the colours are compared, and they must come
      // back unblended. At the right edge of the gradient red is 255 with an alpha of about 60, so
      // blending over black would bring red down to about 60 and far outside the tolerance.
      const int channels = c.loaded.alpha ? 4 : 3;
      for (int i = 0; i < channels; ++i) {
        if (c.loaded.bit_depth == 16) {
          // Results with 16 bits must match exactly and do not look at the tolerance. Narrowing
          // both sides first would hide a lost low byte.
          ASSERT_EQ(got_channels[i], want_channels[i]) << x << "," << y << " channel " << i;
        } else {
          // With tolerance 0, a 16-bit source saved in an 8-bit format must be rounded to the
          // nearest step. A channel of 25829 has to load as 101; cutting off the low byte would
          // give 100. The largest difference is collected over the whole picture and checked once
          // after the loops.
          worst = std::max(worst, std::abs(Narrow(got_channels[i]) - Narrow(want_channels[i])));
        }
      }
    }
  }
  EXPECT_LE(worst, c.tolerance);
}

// The braces read bit depth, grey, alpha. Where the two formats of a case differ, the table states
// what the container gives up: BMP goes down to 8 bits and returns grey as colour, WebP does the
// same, and JPEG drops alpha but keeps grey. The names become part of the test names and must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Codecs, RoundTripTest,
    ::testing::Values(RoundTripCase{"png_rgba16", imgPNG, {16, false, true}, {16, false, true}, 0},
                      RoundTripCase{"png_grey_alpha16", imgPNG, {16, true, true}, {16, true, true}, 0},
                      RoundTripCase{"png_rgb8", imgPNG, {8, false, false}, {8, false, false}, 0},
                      RoundTripCase{"png_grey8", imgPNG, {8, true, false}, {8, true, false}, 0},
                      RoundTripCase{"tif_rgb16", imgTIF, {16, false, false}, {16, false, false}, 0},
                      RoundTripCase{"tif_rgba16", imgTIF, {16, false, true}, {16, false, true}, 0},
                      RoundTripCase{"tif_grey16", imgTIF, {16, true, false}, {16, true, false}, 0},
                      RoundTripCase{"tif_grey_alpha8", imgTIF, {8, true, true}, {8, true, true}, 0},
                      RoundTripCase{"bmp_rgb8_24bit", imgBMP, {8, false, false}, {8, false, false}, 0},
                      RoundTripCase{"bmp_rgba8_32bit", imgBMP, {8, false, true}, {8, false, true}, 0},
                      RoundTripCase{"bmp_rgba16_32bit", imgBMP, {16, false, true}, {8, false, true}, 0},
                      RoundTripCase{"bmp_grey8_24bit", imgBMP, {8, true, false}, {8, false, false}, 0},
                      RoundTripCase{"jpg_rgb8", imgJPG, {8, false, false}, {8, false, false}, 8},
                      RoundTripCase{"jpg_rgba8", imgJPG, {8, false, true}, {8, false, false}, 8},
                      RoundTripCase{"jpg_rgb16", imgJPG, {16, false, false}, {8, false, false}, 8},
                      RoundTripCase{"jpg_grey_alpha16", imgJPG, {16, true, true}, {8, true, false}, 8},
                      // Level 10 writes lossless WebP and AVIF.
                      RoundTripCase{"webp_rgba8", imgWEBP, {8, false, true}, {8, false, true}, 0},
                      RoundTripCase{"webp_rgb16", imgWEBP, {16, false, false}, {8, false, false}, 0},
                      RoundTripCase{"webp_grey8", imgWEBP, {8, true, false}, {8, false, false}, 0},
                      RoundTripCase{"avif_rgba8", imgAVIF, {8, false, true}, {8, false, true}, 0},
                      RoundTripCase{"avif_rgb8", imgAVIF, {8, false, false}, {8, false, false}, 0}),
    [](const ::testing::TestParamInfo<RoundTripCase>& param_info) { return std::string(param_info.param.name); });

// A large PNG is deflated in pieces on the tool's threads: every pixel
// survives, and the file is no larger than libpng's own stream makes it.
class PngPiecesTest : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(PngPiecesTest, LargePictureKeepsEveryPixelAndCompressesAsWell) {
  const TPixelFormat format = GetParam();
  // Some 3 MB of rows: a gradient with noise in the low bits, so that the
  // filters and the window across pieces matter.
  const int width = 3 * 1024 * 1024 / 600 / format.BytesPerPixel();
  // The width is 5242 divided by the bytes per pixel: 873 columns for 16-bit RGB, 1310 for the
  // four-byte formats and 5242 for 8-bit grey. The amount of row data stays at about 3 MB in each
  // format.
  TImageBuffer image(width, 600, format);
  uint32_t state = 7;
  std::vector<uint16_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < width; ++x) {
      // A generator with a fixed seed, so each run compresses the same picture and the size
      // comparison below is repeatable. Its arithmetic wraps at 32 bits by design of unsigned
      // types. The noise uses the top eight bits, as the low bits of such a generator repeat after
      // short periods.
      state = state * 1664525u + 1013904223u;
      const uint16_t noise = static_cast<uint16_t>(state >> 24);
      row[static_cast<size_t>(x) * 4 + 0] = static_cast<uint16_t>(x * 60000 / width + noise);
      row[static_cast<size_t>(x) * 4 + 1] = static_cast<uint16_t>(y * 100 + noise * 3);
      // The cast lets blue wrap in the widest picture: (5241 + 599) * 20 is 116800 and is stored
      // as 51264. The other channels stay in range, alpha going no lower than 65535 - 255 * 200 =
      // 14535.
      row[static_cast<size_t>(x) * 4 + 2] = static_cast<uint16_t>((x + y) * 20);
      row[static_cast<size_t>(x) * 4 + 3] = static_cast<uint16_t>(65535 - noise * 200);
    }
    // The row holds four 16-bit samples for each pixel whatever the format is; the buffer reduces
    // them to its own layout.
    image.WriteRowRGBA16(y, row.data());
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.png"));
  Save(image, imgPNG, path);
  const auto loaded = Load(path);
  ASSERT_EQ(loaded->Format(), format);
  ASSERT_EQ(loaded->Width(), width);
  for (int y = 0; y < 600; ++y) {
    // Compares the stored bytes, which is only meaningful because format and width were asserted
    // to be equal above.
    ASSERT_EQ(std::memcmp(loaded->Row(y), image.Row(y), image.RowBytes()), 0) << "row " << y;
  }
  // The image data is one zlib stream with the right checksum, which a
  // strict reader checks to its end (zlib's uncompress does).
  const QByteArray file = test_files::ReadFile(path);
  QByteArray stream;
  // Walks the chunks after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
  // and a 4-byte CRC, so 12 bytes come on top of the length: the 13 bytes of IHDR move the
  // position from 8 to 33. The loop condition keeps the header reads inside the file.
  for (qsizetype at = 8; at + 12 <= file.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData() + at);
    const qsizetype length = (qsizetype{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    // The compressed stream may be cut anywhere between IDAT chunks, so their contents are joined
    // before anything is unpacked.
    if (file.mid(at + 4, 4) == "IDAT") stream += file.mid(at + 8, length);
    at += 12 + length;
  }
  // PNG puts one filter byte in front of each row, which the unpacked size has to include.
  const qsizetype filtered = qsizetype{600} * static_cast<qsizetype>(image.RowBytes() + 1);
  // qUncompress expects the unpacked size as four big-endian bytes in front of the zlib data. It
  // returns an empty array when the stream or its checksum is bad, so the one size comparison
  // below covers a broken stream as well as a wrong length.
  const char size_prefix[4] = {static_cast<char>(filtered >> 24), static_cast<char>(filtered >> 16),
                               static_cast<char>(filtered >> 8), static_cast<char>(filtered)};
  EXPECT_EQ(qUncompress(QByteArray(size_prefix, 4) + stream).size(), filtered);

  // The same picture through libpng alone (no threads to lend).
  QBuffer whole;
  ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
  TPngCodec().Encode(image, whole);
  // The allowance is one percent: if the single stream takes 2,000,000 bytes, the file written in
  // pieces may take 2,020,000.
  EXPECT_LE(QFileInfo(path).size(), whole.size() + whole.size() / 100);
}

INSTANTIATE_TEST_SUITE_P(Formats, PngPiecesTest,
                         ::testing::Values(TPixelFormat{16, false, false}, TPixelFormat{8, false, true},
                                           TPixelFormat{8, true, false}, TPixelFormat{16, true, true}),
                         [](const ::testing::TestParamInfo<TPixelFormat>& format_info) {
                           const TPixelFormat& f = format_info.param;
                           // Builds rgb16, rgba8, grey8 and greya16. Test names must be unique, so
                           // another case with the same three properties needs a change here as
                           // well.
                           return std::string(f.grey ? "grey" : "rgb") + (f.alpha ? "a" : "") +
                                  std::to_string(f.bit_depth);
                         });

// Two colours fit into any palette a GIF would use, so reducing colours and dithering must leave
// each pixel exactly as it was.
TEST(GifCodecTest, ImageWithFewColoursIsExact) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("two.gif"));
  TImageBuffer image(29, 17, TPixelFormat{8, false, false});
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 29; ++x) image.SetPixel(x, y, (x * y) % 3 == 0 ? C8(10, 200, 30) : C8(250, 5, 128));
  }
  Save(image, imgGIF, path);
  const auto loaded = Load(path);
  // The extra parentheses keep the commas inside the braces from being read as further macro
  // arguments.
  EXPECT_EQ(loaded->Format(), (TPixelFormat{8, false, false}));
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 29; ++x) ASSERT_EQ(loaded->GetPixel(x, y), image.GetPixel(x, y)) << x << "," << y;
  }
}

TEST(GifCodecTest, ManyColoursAreReducedToAPaletteThatStaysClose) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("many.gif"));
  const auto source = Gradient(96, 64, TPixelFormat{8, false, false});
  Save(*source, imgGIF, path);
  const auto loaded = Load(path);
  // Dithering trades per-pixel error for correct local averages, so the
  // comparison is between the means of 4 x 4 blocks.
  std::set<uint64_t> colours;
  int64_t error = 0;
  for (int by = 0; by < 64; by += 4) {
    for (int bx = 0; bx < 96; bx += 4) {
      int got_sum[3] = {0, 0, 0};
      int want_sum[3] = {0, 0, 0};
      for (int y = by; y < by + 4; ++y) {
        for (int x = bx; x < bx + 4; ++x) {
          const TPixel16 got = loaded->GetPixel(x, y);
          const TPixel16 want = source->GetPixel(x, y);
          // Packs the three 16-bit channels into one key without overlap, so the set counts
          // distinct colours over the whole picture.
          colours.insert((uint64_t{got.r} << 32) | (uint64_t{got.g} << 16) | got.b);
          got_sum[0] += Narrow(got.r), got_sum[1] += Narrow(got.g), got_sum[2] += Narrow(got.b);
          want_sum[0] += Narrow(want.r), want_sum[1] += Narrow(want.g), want_sum[2] += Narrow(want.b);
        }
      }
      // The channels are summed before the difference is taken, so errors of opposite sign inside
      // a block cancel: one pixel 6 too bright and one 6 too dark count as nothing. Only a shift
      // of the local average remains.
      for (int c = 0; c < 3; ++c) error += std::abs(got_sum[c] - want_sum[c]);
    }
  }
  EXPECT_LE(colours.size(), 256u);
  // A palette can hold 256 colours. The lower bound catches a reduction that collapses the
  // gradient to a few colours and yet keeps the averages close.
  EXPECT_GT(colours.size(), 64u);
  // Dividing by 16 turns block sums into differences per pixel, and 24 * 16 blocks with 3 channels
  // give 1152 values to average over. The limit of 1.0 therefore allows a total error of 18432.
  const double mean_block_error = static_cast<double>(error) / 16 / (24 * 16 * 3);
  EXPECT_LE(mean_block_error, 1.0);
}

// Fully transparent black has to come back as opaque black, since C8 fills in alpha 255. Blending
// over a white background would show up as white at (0, 0).
TEST(GifCodecTest, TransparencyIsNotWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("alpha.gif"));
  TImageBuffer image(8, 8, TPixelFormat{8, false, true});
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) image.SetPixel(x, y, x < 4 ? C8(0, 0, 0, 0) : C8(255, 0, 0));
  }
  Save(image, imgGIF, path);
  const auto loaded = Load(path);
  EXPECT_FALSE(loaded->Format().alpha);
  EXPECT_EQ(loaded->GetPixel(0, 0), C8(0, 0, 0));
  EXPECT_EQ(loaded->GetPixel(7, 7), C8(255, 0, 0));
}

TEST(JpegCodecTest, QualityLevelChangesTheFile) {
  QTemporaryDir dir;
  TImageBuffer image(64, 64, TPixelFormat{8, false, false});
  for (int y = 0; y < 64; ++y) {
    // The channels jump from pixel to pixel, so there is plenty of fine detail for the quality
    // level to keep or discard. A smooth picture would compress well at both levels and could miss
    // the required factor of two.
    for (int x = 0; x < 64; ++x) image.SetPixel(x, y, C8((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
  }
  const QString worst = dir.filePath(QStringLiteral("q0.jpg"));
  const QString best = dir.filePath(QStringLiteral("q10.jpg"));
  Save(image, imgJPG, worst, 0);
  Save(image, imgJPG, best, 10);
  EXPECT_LT(QFileInfo(worst).size() * 2, QFileInfo(best).size());
}

// ---- fixtures ----

struct Probe {
  // The position is counted from the top left of the decoded picture, after any orientation has
  // been applied.
  int x;
  int y;
  TPixel16 pixel;
};

struct FixtureCase {
  const char* file;
  int width;
  int height;
  TPixelFormat format;
  int tolerance;  // per channel, 16-bit units
  std::vector<Probe> probes;
};

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, DecodesToTheKnownPixels) {
  const FixtureCase& c = GetParam();
  const auto image = Load(Fixture(c.file));
  ASSERT_EQ(image->Width(), c.width);
  ASSERT_EQ(image->Height(), c.height);
  EXPECT_EQ(image->Format(), c.format);
  for (const Probe& probe : c.probes) {
    const TPixel16 got = image->GetPixel(probe.x, probe.y);
    const TPixel16& want = probe.pixel;
    // Alpha is compared even when the format has none, so GetPixel must report 65535 for such a
    // picture, the default of C8 and C16. The subtractions run in int and cannot wrap.
    const bool close = std::abs(got.r - want.r) <= c.tolerance && std::abs(got.g - want.g) <= c.tolerance &&
                       std::abs(got.b - want.b) <= c.tolerance && std::abs(got.a - want.a) <= c.tolerance;
    EXPECT_TRUE(close) << c.file << " at " << probe.x << "," << probe.y << ": got " << Describe(got).toStdString()
                       << ", want " << Describe(want).toStdString();
  }
}

// Six 8-bit steps in 16-bit units, 1542 in all: a red of 255 may come back as 249.
constexpr int kLossy = 6 * 257;

// 45 x 29 in 16 x 16 tiles: (5 x, 8 y, 100 + (x + y) % 50).
FixtureCase EdgeTiles(const char* file) {
  // The grid is 3 x 2 tiles, and the last column and the last row hold only 13 of their 16 pixels.
  // The probes take the four corners, the first pixel of an inner tile at (16, 16) and a point
  // inside the corner tile. At (44, 28) the expected colour is (220, 224, 122).
  const auto at = [](int x, int y) { return Probe{x, y, C8(5 * x, 8 * y, 100 + (x + y) % 50)}; };
  return FixtureCase{file, 45, 29, kRgb8, 0, {at(0, 0), at(44, 0), at(0, 28), at(44, 28), at(16, 16), at(40, 20)}};
}

// Palette of the RLE bitmaps: entry i = (16 i, 255 - 16 i, 8 i).
TPixel16 Rle(int i) { return C8(16 * i, 255 - 16 * i, 8 * i); }

// Expected values follow the stored bits. In the 16-bit bitmaps a five-bit 16 widens to 132 (16 *
// 255 / 31) and a six-bit 32 to 130. In the run-length bitmaps the bottom row comes first in the
// file, and pixels no run paints are black; palette entry 0 is (0, 255, 0), so filling with that
// entry would fail.
INSTANTIATE_TEST_SUITE_P(
    Codecs, FixtureTest,
    ::testing::Values(
        // JPEG: quadrants red, green / blue, white, stored 32 x 16.
        FixtureCase{
            "cmyk_adobe.jpg",
            32,
            16,
            kRgb8,
            kLossy,
            {{4, 4, C8(255, 0, 0)}, {24, 4, C8(0, 255, 0)}, {4, 12, C8(0, 0, 255)}, {24, 12, C8(255, 255, 255)}}},
        FixtureCase{
            "cmyk_plain.jpg",
            32,
            16,
            kRgb8,
            kLossy,
            {{4, 4, C8(255, 0, 0)}, {24, 4, C8(0, 255, 0)}, {4, 12, C8(0, 0, 255)}, {24, 12, C8(255, 255, 255)}}},
        // Turned upright: 90 degrees clockwise, then anticlockwise.
        FixtureCase{
            "exif_orientation_6.jpg",
            16,
            32,
            kRgb8,
            kLossy,
            {{4, 4, C8(0, 0, 255)}, {12, 4, C8(255, 0, 0)}, {4, 28, C8(255, 255, 255)}, {12, 28, C8(0, 255, 0)}}},
        FixtureCase{
            "exif_orientation_8.jpg",
            16,
            32,
            kRgb8,
            kLossy,
            {{4, 4, C8(0, 255, 0)}, {12, 4, C8(255, 255, 255)}, {4, 28, C8(255, 0, 0)}, {12, 28, C8(0, 0, 255)}}},
        FixtureCase{"progressive_grey.jpg", 16, 8, kGrey8, 4 * 257, {{0, 0, G8(0)}, {8, 4, G8(128)}, {15, 7, G8(232)}}},
        // PNG
        FixtureCase{"palette2_trns.png",
                    4,
                    2,
                    kRgba8,
                    0,
                    {{0, 0, C8(255, 0, 0)},
                     {1, 0, C8(0, 255, 0, 128)},
                     {2, 0, C8(0, 0, 255, 0)},
                     {3, 0, C8(255, 0, 0)},
                     {0, 1, C8(0, 0, 255, 0)},
                     {3, 1, C8(0, 255, 0, 128)}}},
        FixtureCase{"grey1.png",
                    10,
                    2,
                    kGrey8,
                    0,
                    {{0, 0, G8(255)}, {1, 0, G8(0)}, {8, 0, G8(255)}, {9, 0, G8(0)}, {2, 1, G8(255)}, {3, 1, G8(0)}}},
        FixtureCase{"interlaced_rgb16.png",
                    9,
                    9,
                    TPixelFormat{16, false, false},
                    0,
                    {{0, 0, C16(0, 0, 0)},
                     {3, 5, C16(21000, 35000, 24000)},
                     {8, 8, C16(56000, 56000, 48000)},
                     {7, 0, C16(49000, 0, 21000)}}},
        FixtureCase{"grey_trns.png",
                    3,
                    1,
                    TPixelFormat{8, true, true},
                    0,
                    {{0, 0, G8(0, 0)}, {1, 0, G8(128)}, {2, 0, G8(255)}}},
        // TIFF
        FixtureCase{"planar_rgb8.tif",
                    5,
                    3,
                    kRgb8,
                    0,
                    {{0, 0, C8(0, 0, 200)}, {1, 1, C8(50, 100, 200)}, {4, 2, C8(200, 200, 200)}}},
        FixtureCase{"tiled_rgba16.tif",
                    20,
                    18,
                    TPixelFormat{16, false, true},
                    0,
                    {{0, 0, C16(0, 0, 60000, 0)},
                     {19, 17, C16(57000, 51000, 60000, 54000)},
                     {17, 3, C16(51000, 9000, 60000, 30000)},
                     {2, 16, C16(6000, 48000, 60000, 27000)}}},
        FixtureCase{"miniswhite1.tif",
                    10,
                    2,
                    kGrey8,
                    0,
                    {{0, 0, G8(0)}, {1, 0, G8(255)}, {9, 0, G8(255)}, {2, 1, G8(0)}, {3, 1, G8(255)}}},
        FixtureCase{"assoc_alpha8.tif", 2, 1, kRgba8, 0, {{0, 0, C8(199, 100, 50, 128)}, {1, 0, C8(10, 20, 30)}}},
        FixtureCase{"orientation4_grey16.tif",
                    3,
                    2,
                    TPixelFormat{16, true, false},
                    0,
                    {{0, 0, C16(4000, 4000, 4000)}, {2, 0, C16(6000, 6000, 6000)}, {0, 1, C16(1000, 1000, 1000)}}},
        FixtureCase{"cmyk8.tif", 2, 1, kRgb8, 0, {{0, 0, C8(0, 255, 255)}, {1, 0, C8(255, 255, 255)}}},
        // Edge tiles that reach beyond the picture, for each compression.
        EdgeTiles("tiled_edge_none.tif"), EdgeTiles("tiled_edge_packbits.tif"), EdgeTiles("tiled_edge_lzw.tif"),
        EdgeTiles("tiled_edge_deflate.tif"), EdgeTiles("tiled_edge_planar.tif"),
        // GIF: (x + y) % 4 over red, transparent, blue, white.
        FixtureCase{"interlaced_transparent.gif",
                    10,
                    10,
                    kRgba8,
                    0,
                    {{0, 0, C8(255, 0, 0)},
                     {1, 0, C8(0, 0, 0, 0)},
                     {2, 0, C8(0, 0, 255)},
                     {3, 0, C8(255, 255, 255)},
                     {5, 7, C8(255, 0, 0)},
                     {4, 9, C8(0, 0, 0, 0)},
                     {9, 9, C8(0, 0, 255)},
                     {6, 4, C8(0, 0, 255)}}},
        FixtureCase{"animated.gif", 4, 4, kRgb8, 0, {{0, 0, C8(255, 0, 0)}, {3, 3, C8(255, 0, 0)}}},
        FixtureCase{"partial_frame.gif",
                    6,
                    4,
                    kRgba8,
                    0,
                    {{0, 0, C8(0, 0, 0, 0)}, {2, 1, C8(0, 0, 255)}, {3, 2, C8(0, 0, 255)}, {4, 2, C8(0, 0, 0, 0)}}},
        // BMP
        FixtureCase{"pal1.bmp",
                    10,
                    2,
                    kRgb8,
                    0,
                    {{0, 0, C8(200, 150, 100)},
                     {2, 0, C8(10, 20, 30)},
                     {9, 0, C8(200, 150, 100)},
                     {0, 1, C8(10, 20, 30)},
                     {5, 1, C8(200, 150, 100)}}},
        FixtureCase{"rle4.bmp",
                    8,
                    4,
                    kRgb8,
                    0,
                    {{0, 3, Rle(1)},
                     {1, 3, Rle(2)},
                     {7, 3, Rle(2)},
                     {0, 2, Rle(3)},
                     {4, 2, Rle(7)},
                     {5, 2, Rle(8)},
                     {7, 2, Rle(8)},
                     {0, 1, C8(0, 0, 0)},
                     {1, 0, C8(0, 0, 0)},
                     {2, 0, Rle(9)},
                     {7, 0, Rle(9)}}},
        FixtureCase{"rle8.bmp",
                    6,
                    3,
                    kRgb8,
                    0,
                    {{0, 2, Rle(10)},
                     {5, 2, Rle(10)},
                     {0, 1, Rle(1)},
                     {2, 1, Rle(3)},
                     {3, 1, Rle(4)},
                     {0, 0, Rle(5)},
                     {2, 0, C8(0, 0, 0)}}},
        FixtureCase{"grey8_topdown.bmp", 5, 3, kGrey8, 0, {{0, 0, G8(0)}, {2, 1, G8(90)}, {4, 2, G8(180)}}},
        FixtureCase{"rgb565.bmp",
                    2,
                    2,
                    kRgb8,
                    0,
                    {{0, 0, C8(255, 0, 0)}, {1, 0, C8(0, 255, 0)}, {0, 1, C8(0, 0, 255)}, {1, 1, C8(132, 130, 132)}}},
        FixtureCase{"rgb555.bmp", 2, 1, kRgb8, 0, {{0, 0, C8(255, 255, 255)}, {1, 0, C8(255, 0, 123)}}},
        FixtureCase{"rgb32_padding.bmp", 2, 1, kRgb8, 0, {{0, 0, C8(1, 2, 3)}, {1, 0, C8(250, 251, 252)}}},
        FixtureCase{
            "os2_core24.bmp", 3, 2, kRgb8, 0, {{0, 0, C8(10, 20, 30)}, {2, 0, C8(70, 80, 90)}, {1, 1, C8(1, 2, 3)}}}),
    [](const ::testing::TestParamInfo<FixtureCase>& param_info) {
      // Test names may hold only letters, digits and underscores, so rle8.bmp becomes rle8_bmp.
      std::string name = param_info.param.file;
      for (char& ch : name) {
        if (ch == '.') ch = '_';
      }
      return name;
    });

// ---- orientation ----

TEST(ImageOrientationTest, EveryOrientationTurnsUpright) {
  // Stored 3 x 2 grey, value 10 y + x.
  const struct {
    // The values 1 to 8 are the EXIF orientations. 9 is outside that range and must leave the
    // picture as it is, like 1.
    int orientation;
    // Indexed as [y][x], so the outer size is the height. For orientation 6 the stored bottom left
    // value 10 moves to the top left and the rows read 10 0, 11 1, 12 2: a quarter turn clockwise.
    std::vector<std::vector<int>> upright;
  } cases[] = {
      {1, {{0, 1, 2}, {10, 11, 12}}},   {2, {{2, 1, 0}, {12, 11, 10}}},   {3, {{12, 11, 10}, {2, 1, 0}}},
      {4, {{10, 11, 12}, {0, 1, 2}}},   {5, {{0, 10}, {1, 11}, {2, 12}}}, {6, {{10, 0}, {11, 1}, {12, 2}}},
      {7, {{12, 2}, {11, 1}, {10, 0}}}, {8, {{2, 12}, {1, 11}, {0, 10}}}, {9, {{0, 1, 2}, {10, 11, 12}}},
  };
  for (const auto& c : cases) {
    for (const int depth : {8, 16}) {
      auto image = std::make_unique<TImageBuffer>(3, 2, TPixelFormat{depth, true, false});
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) image->SetPixel(x, y, G8(10 * y + x));
      }
      image->icc_profile = "profile";
      // The owning pointer is handed over by reference, so the function can put a buffer of other
      // dimensions in its place. Anything taken from the old buffer should not be used afterwards,
      // and the profile has to reach the new one.
      ApplyImageOrientation(image, c.orientation);
      // The size is asserted before the loops, because they use the picture's own dimensions to
      // index the table.
      ASSERT_EQ(image->Height(), static_cast<int>(c.upright.size())) << c.orientation;
      ASSERT_EQ(image->Width(), static_cast<int>(c.upright[0].size())) << c.orientation;
      EXPECT_EQ(image->icc_profile, QByteArray("profile"));
      for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
          EXPECT_EQ(image->GetPixel(x, y), G8(c.upright[y][x])) << c.orientation << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ImageOrientationTest, ReadExifOrientation) {
  auto exif = [](const char* order, std::initializer_list<uint8_t> tail) {
    // The length is given because the marker ends in two zero bytes, which a plain C string would
    // lose. Offsets inside the data count from the byte order mark that follows these six bytes.
    QByteArray bytes("Exif\0\0", 6);
    bytes += order;
    for (uint8_t b : tail) bytes += static_cast<char>(b);
    return bytes;
  };
  const struct {
    const char* name;
    QByteArray data;
    // 1 means no turning and is also the answer for data that cannot be used, so a bad tag never
    // stops a picture from loading.
    int orientation;
  } cases[] = {
      {"big endian", exif("MM", {0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0}), 6},
      {"little endian", exif("II", {42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 3, 0, 0, 0}), 3},
      {"out of range", exif("II", {42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 9, 0, 0, 0}), 1},
      {"wrong type", exif("II", {42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 4, 0, 1, 0, 0, 0, 6, 0, 0, 0}), 1},
      {"entry cut off", exif("II", {42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0}), 1},
      {"directory beyond the data", exif("II", {42, 0, 0xFF, 0xFF, 0, 0, 1, 0}), 1},
      {"entry count beyond the data", exif("MM", {0, 42, 0, 0, 0, 8, 0xFF, 0xFF}), 1},
      {"bad byte order", exif("XX", {0, 42, 0, 0, 0, 8, 0, 0}), 1},
      {"not exif", QByteArray("http://ns.adobe.com/xap/1.0/"), 1},
  };
  for (const auto& c : cases) {
    // The reader gets a pointer and a length and has to stay within them. In one case the
    // directory claims 65535 entries and the data ends right there; in another the entry stops
    // before its value.
    EXPECT_EQ(
        ReadExifOrientation(reinterpret_cast<const uint8_t*>(c.data.constData()), static_cast<size_t>(c.data.size())),
        c.orientation)
        << c.name;
  }
}

// ---- ICC profiles ----

// A small well-formed RGB display profile: header, a tag table with one
// text tag, and text that does not compress to nothing (libpng expects a
// compressed profile of some size).
QByteArray TestIccProfile() {
  constexpr int kTextSize = 300;
  // The parts are the header, the tag count, one tag entry, the text tag's own 8-byte head and the
  // text: 452 bytes. The tag data therefore starts at 128 + 4 + 12 = 144 and the text at 152, the
  // offsets used below.
  constexpr int kSize = 128 + 4 + 12 + 8 + kTextSize;
  QByteArray icc(kSize, '\0');
  auto put32 = [&icc](int at, uint32_t v) {
    // ICC numbers are big-endian: put32(128, 1) writes 0, 0, 0, 1.
    for (int i = 0; i < 4; ++i) icc[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(0, kSize);
  put32(8, 0x02100000);
  icc.replace(12, 4, "mntr");
  icc.replace(16, 4, "RGB ");
  icc.replace(20, 4, "XYZ ");
  icc.replace(36, 4, "acsp");
  // These three values are fixed-point numbers with 16 fraction bits: about 0.9642, 1.0 and
  // 0.8249.
  put32(68, 0x0000F6D6);  // D50
  put32(72, 0x00010000);
  put32(76, 0x0000D32D);
  put32(128, 1);
  icc.replace(132, 4, "cprt");
  put32(136, 144);
  put32(140, 8 + kTextSize);
  icc.replace(144, 4, "text");
  uint32_t seed = 12345;
  for (int i = 0; i < kTextSize; ++i) {
    // The fixed seed makes each call return the same bytes. The tests depend on this, as they
    // compare a loaded profile with a fresh call. The letters are taken from the upper bits.
    seed = seed * 1103515245 + 12345;
    icc[152 + i] = static_cast<char>('A' + (seed >> 16) % 26);
  }
  return icc;
}

TEST(IccProfileTest, CarriedBetweenFormatsThatHoldOne) {
  const struct {
    int first;
    int second;
  } cases[] = {{imgJPG, imgPNG},  {imgPNG, imgTIF},   {imgTIF, imgJPG},   {imgJPG, imgJPG},
               {imgPNG, imgWEBP}, {imgWEBP, imgAVIF}, {imgAVIF, imgWEBP}, {imgAVIF, imgJPG}};
  QTemporaryDir dir;
  for (const auto& c : cases) {
    const auto& formats = TKnownImageFormats::Instance();
    auto image = Gradient(20, 10, TPixelFormat{8, false, false});
    image->icc_profile = TestIccProfile();
    const QString first = dir.filePath(QStringLiteral("first") + formats.GetDefaultExtension(c.first));
    Save(*image, c.first, first);

    TImageTool tool;
    // The same tool loads the first file and saves the second, so the profile must survive inside
    // the tool's image as well as in both files. File names repeat between cases, and later saves
    // then replace an existing file.
    tool.LoadFromFile(first);
    EXPECT_EQ(tool.Image()->icc_profile, TestIccProfile()) << c.first;
    tool.OutputFormat = c.second;
    const QString second = dir.filePath(QStringLiteral("second") + formats.GetDefaultExtension(c.second));
    tool.SaveToFile(second);
    EXPECT_EQ(Load(second)->icc_profile, TestIccProfile()) << c.first << " -> " << c.second;
  }
}

// ---- saving never truncates the target ----

TEST(AtomicSaveTest, FailedEncodingLeavesThePreviousTargetAndNoTemporaryFile) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("out.gif"));
  const QByteArray previous = "previous content";
  ASSERT_TRUE(WriteFile(target, previous));
  TImageTool tool;
  // Wider than a GIF can be: the encoder fails after the target was opened.
  tool.SetImage(std::make_unique<TImageBuffer>(70000, 1, TPixelFormat{}));
  // GIF stores the width in 16 bits, at most 65535, so no encoder can write this picture. The
  // failure happens on any machine without relying on a full disk.
  tool.OutputFormat = imgGIF;
  try {
    tool.SaveToFile(target);
    FAIL() << "encoding a 70000 pixel wide GIF succeeded";
  } catch (const EImageError& e) {
    EXPECT_THAT(e.Message().toStdString(), HasSubstr("too large for GIF"));
  }
  EXPECT_EQ(ReadFile(target), previous);
  // Hidden files are listed too, so a leftover temporary file with a leading dot would be noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.gif"}));

  // The tool still holds the wide image after the first failure, so saving again fails in the same
  // way. This time there was no target before, and none may be left behind.
  const QString fresh = dir.filePath(QStringLiteral("new.gif"));
  EXPECT_THROW(tool.SaveToFile(fresh), EImageError);
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_THROW(tool.SaveToFile(dir.filePath(QStringLiteral("missing/folder/x.gif"))), EImageError);
}

// A disk that is full from the first byte (/dev/full), and one that fills
// up part-way through a block (the file size limit stands in for it): the
// BMP encoder names the system's reason, as the other formats do.
TEST(BmpCodecTest, AFailedWriteNamesTheReason) {
  const TImageBuffer image(200, 200, TPixelFormat{});  // 120 kB, several write blocks
  {
    // /dev/full opens normally and refuses writes with ENOSPC, so the error has to come from the
    // encoder's own writing. The expected text is built with strerror, like the reason it is
    // compared with.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    try {
      TBmpCodec().Encode(image, full);
      FAIL() << "writing to /dev/full succeeded";
    } catch (const EImageError& e) {
      EXPECT_EQ(e.Message().toStdString(), "Cannot write BMP data: " + std::string(std::strerror(ENOSPC)));
    }
  }
  QTemporaryDir dir;
  QFile partial(dir.filePath(QStringLiteral("partial.bmp")));
  ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit limit = old_limit;
  // Only the soft limit is lowered. An unprivileged process may raise that one again up to the
  // hard limit, which makes the restore below possible.
  limit.rlim_cur = 20000;  // within the second block of 16 kB
  // By default SIGXFSZ ends the process when a write goes past the limit. Once ignored, the write
  // fails with EFBIG instead, so this must come before the limit is set.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The limit and the signal handler apply to the whole process. The message is only collected
  // here and checked after both are restored, so a failed check cannot leave later tests under the
  // limit. If nothing is thrown, it stays empty and the comparison fails.
  std::string message;
  try {
    TBmpCodec().Encode(image, partial);
  } catch (const EImageError& e) {
    message = e.Message().toStdString();
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(message, "Cannot write BMP data: " + std::string(std::strerror(EFBIG)));
}

// ---- damaged and hostile files ----

QByteArray Encoded(int tag) {
  TImageBuffer image(64, 48, TPixelFormat{8, false, false});
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) image.SetPixel(x, y, C8(x * 4, y * 5, (x * y) % 256));
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // Encodes straight into memory with the codec for the tag, without a tool or a file, so the
  // bytes can be cut and patched by the callers.
  TKnownImageFormats::Instance().CreateGraphic(tag)->Encode(image, buffer);
  return buffer.data();
}

// Format-specific damage in the header of a file the encoder wrote.
QByteArray DamageHeader(int tag, QByteArray bytes) {
  // The array is this function's own copy, so the caller's intact file stays as it was.
  switch (tag) {
    case imgBMP:
      // The 14-byte file header comes first and the depth sits 14 bytes into the info header. No
      // bitmap uses 13 bits per pixel.
      bytes[28] = 13;  // bits per pixel
      break;
    case imgGIF: {
      // Replace the image separator after the global colour table.
      const int table = (static_cast<uint8_t>(bytes[10]) & 0x80) != 0 ? 3 << ((bytes[10] & 7) + 1) : 0;
      // The signature and the screen descriptor take 13 bytes, followed by the colour table if the
      // flag bit is set. A size field of 7 means 3 * 256 = 768 bytes, which puts the separator at
      // 781.
      bytes[13 + table] = 0;
      break;
    }
    case imgPNG:
      // The width starts at 16, after the signature and the chunk's length and type. The test
      // picture is 64 wide, 0x40 in the last of the four bytes, so the flip also makes the width
      // 0.
      bytes[16 + 3] = static_cast<char>(bytes[16 + 3] ^ 0x40);  // width inside IHDR: CRC mismatch
      break;
    case imgJPG: {
      // After the two marker bytes come a two-byte segment length and the precision, so the height
      // is at offsets 5 and 6.
      const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
      bytes[sof + 5] = 0;  // height 0
      bytes[sof + 6] = 0;
      break;
    }
    case imgTIF:
      // Read in little-endian order with a zero top byte, the offset becomes 0xF0F0F0, nearly 16
      // million, in a file of a few kilobytes.
      bytes[4] = bytes[5] = bytes[6] = static_cast<char>(0xF0);  // first directory far beyond the end
      break;
    case imgWEBP:
      // The first chunk name follows "RIFF", the file size and "WEBP", four bytes each.
      bytes.replace(12, 4, "VP9 ");  // an unknown bitstream chunk
      break;
    case imgAVIF: {
      // The box name is followed by four bytes of version and flags, then the width, hence the
      // distance of 8.
      const qsizetype ispe = bytes.indexOf("ispe");
      bytes.replace(ispe + 8, 4, QByteArray(4, '\0'));  // width 0
      break;
    }
  }
  return bytes;
}

TEST(DamagedFileTest, TruncatedOrCorruptFilesOfEveryFormatFailWithAMessage) {
  QTemporaryDir dir;
  // The loop counts through the tags, so it covers each format only while imgBMP is the first,
  // imgAVIF the last and the values between them have no gaps.
  for (int tag = imgBMP; tag <= imgAVIF; ++tag) {
    const QByteArray good = Encoded(tag);
    const QString ext = TKnownImageFormats::Instance().GetDefaultExtension(tag);
    const QString path = dir.filePath(QStringLiteral("damaged") + ext);
    ASSERT_TRUE(WriteFile(path, good));
    // The undamaged file must load first; otherwise an error for the damaged ones would prove
    // nothing about the damage.
    ASSERT_NO_THROW(Load(path)) << ext.toStdString();

    QByteArray garbage = good.left(8);
    // Seeding with the tag gives each format its own garbage, the same on each run, so a failure
    // can be repeated.
    std::srand(tag);
    for (int i = 0; i < 400; ++i) garbage += static_cast<char>(std::rand() & 0xFF);
    const struct {
      const char* name;
      QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"signature only", good.left(6)},
        {"first tenth", good.left(good.size() / 10)},
        {"half", good.left(good.size() / 2)},
        {"nine tenths", good.left(good.size() * 9 / 10)},
        {"garbage after the signature", garbage},
        {"damaged header", DamageHeader(tag, good)},
    };
    for (const auto& c : cases) {
      ASSERT_TRUE(WriteFile(path, c.bytes));
      // Only EImageError is accepted. Any other exception type leaves the test and fails it, while
      // a file that loads is reported and the remaining cases still run.
      try {
        Load(path);
        ADD_FAILURE() << ext.toStdString() << " " << c.name << ": no error";
      } catch (const EImageError& e) {
        EXPECT_FALSE(e.Message().isEmpty()) << ext.toStdString() << " " << c.name;
      }
    }
  }
}

TEST(DamagedFileTest, TruncatedFixturesFail) {
  QTemporaryDir dir;
  for (const char* name :
       {"interlaced_rgb16.png", "tiled_rgba16.tif", "planar_rgb8.tif", "rle8.bmp", "rle4.bmp",
        "interlaced_transparent.gif", "progressive_grey.jpg", "cmyk_adobe.jpg", "webp_lossless_rgba.webp",
        "webp_lossy_rgb.webp", "webp_animated.webp", "avif_lossless_rgba.avif", "avif_rgb10.avif",
        "heic_lossless_rgb.heic", "heic_lossless_rgba.heic", "heic_rgb10.heic"}) {
    const QByteArray bytes = ReadFile(Fixture(name));
    // An empty file would make Load throw as well, so a fixture that could not be read would
    // otherwise pass unnoticed.
    ASSERT_FALSE(bytes.isEmpty()) << name;
    const QString path = dir.filePath(QLatin1String(name));
    // Enough to cut into the pixel data, not only an end marker.
    ASSERT_TRUE(WriteFile(path, bytes.left(bytes.size() - 20)));
    EXPECT_THROW(Load(path), EImageError) << name;
  }
}

uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char ch : bytes) {
    // Without the cast a byte such as 0x89 could be sign-extended and would change the upper 24
    // bits too.
    crc ^= static_cast<uint8_t>(ch);
    // The subtraction makes a mask of all ones when the lowest bit is set and zero otherwise, so
    // the polynomial is applied only for a set bit. This is the CRC that PNG chunks end with.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

QByteArray Be32(uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (24 - 8 * i));
  return b;
}

// Keeps only the low 16 bits: 24 becomes the bytes 18 00 in hex. Le32 puts the low half first, so
// both give little-endian order on any machine.
QByteArray Le16(uint32_t v) { return QByteArray(1, static_cast<char>(v & 0xFF)) + static_cast<char>((v >> 8) & 0xFF); }
QByteArray Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// The CRC covers the type and the data but not the length. Because the checksum is right, a
// decoder cannot refuse such a chunk for damage and has to judge its contents. An empty chunk
// takes 12 bytes.
QByteArray PngChunk(const char* type, const QByteArray& data) {
  const QByteArray body = QByteArray(type) + data;
  return Be32(static_cast<uint32_t>(data.size())) + body + Be32(Crc32(body));
}

// Writes a 12-byte entry holding a single value. Type 3 is a 16-bit number, which sits in the
// first two of the four value bytes with zeros behind it; the other type used here, 4, fills all
// four.
QByteArray TiffEntry(uint16_t tag, uint16_t type, uint32_t value) {
  return Le16(tag) + Le16(type) + Le32(1) + (type == 3 ? Le16(value) + Le16(0) : Le32(value));
}

TEST(HostileFileTest, HeadersClaimingHugeImagesAreRefusedBeforeDecoding) {
  // Each claims about 10^10 (JPEG, GIF: 4 x 10^9) pixels in a few bytes.
  const QByteArray bmp = QByteArray("BM") + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(100000) + Le32(100000) +
                         Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  // The checksums are valid and IDAT is empty, so nothing but the claimed size can give the
  // expected message.
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                         PngChunk("IHDR", Be32(100000) + Be32(100000) + QByteArray("\x08\x02\0\0\0", 5)) +
                         PngChunk("IDAT", QByteArray()) + PngChunk("IEND", QByteArray());
  const QByteArray jpeg =
      QByteArray("\xFF\xD8", 2) +
      QByteArray("\xFF\xC0\x00\x11\x08\xFD\xE8\xFD\xE8\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 19) +
      QByteArray("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 14);
  // The size appears twice, for the screen and for the frame. 65535 x 65535 is 4294836225, which
  // does not fit a signed 32-bit product.
  const QByteArray gif = QByteArray("GIF89a") + Le16(65535) + Le16(65535) + QByteArray("\0\0\0", 3) + "," + Le16(0) +
                         Le16(0) + Le16(65535) + Le16(65535) + QByteArray("\0\x08", 2);
  // The count in front must match the eight entries that follow, and TIFF wants them in ascending
  // tag order. Adding an entry means changing both.
  const QByteArray tiff = QByteArray("II*\0", 4) + Le32(8) + Le16(8) + TiffEntry(256, 4, 100000) +
                          TiffEntry(257, 4, 100000) + TiffEntry(258, 3, 8) + TiffEntry(259, 3, 1) +
                          TiffEntry(262, 3, 1) + TiffEntry(273, 4, 8) + TiffEntry(278, 4, 100000) +
                          TiffEntry(279, 4, 1) + Le32(0);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"huge.bmp", bmp}, {"huge.png", png}, {"huge.jpg", jpeg}, {"huge.gif", gif}, {"huge.tif", tiff}};
  QTemporaryDir dir;
  for (const auto& c : cases) {
    const QString path = dir.filePath(QLatin1String(c.name));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    try {
      Load(path);
      ADD_FAILURE() << c.name << " was decoded";
    } catch (const EImageError& e) {
      // The message must speak of the size and not of short data, although these files hold next
      // to no data. The pixel limit therefore has to be checked first. The path must appear too,
      // so that the user can tell which file was refused.
      EXPECT_THAT(e.Message().toStdString(), HasSubstr("Image too large")) << c.name;
      EXPECT_THAT(e.Message().toStdString(), HasSubstr(path.toStdString())) << c.name;
    }
  }
}

TEST(HostileFileTest, EveryDecoderChecksItsPixelLimit) {
  for (int tag = imgBMP; tag <= imgAVIF; ++tag) {
    TImageBuffer image(20, 20, TPixelFormat{});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const auto codec = TKnownImageFormats::Instance().CreateGraphic(tag);
    codec->Encode(image, buffer);
    const QByteArray bytes = buffer.data();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // The picture has 20 * 20 = 400 pixels, so these two limits pin the boundary: one less is
    // refused and the exact count is accepted. The same codec object decodes twice, so a refusal
    // must leave it usable.
    codec->SetMaxPixels(399);
    EXPECT_THROW(codec->DecodeBytes(data, static_cast<size_t>(bytes.size())), EImageError) << tag;
    codec->SetMaxPixels(400);
    EXPECT_NO_THROW(codec->DecodeBytes(data, static_cast<size_t>(bytes.size()))) << tag;
  }
}

// A 20000 x 20000 picture claimed by a few hundred bytes: more than the
// data can hold at the format's best compression, refused before any pixel
// memory is taken.
TEST(HostileFileTest, ClaimsBeyondWhatTheDataCanHoldAreRefused) {
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                         PngChunk("IHDR", Be32(20000) + Be32(20000) + QByteArray("\x08\x02\0\0\0", 5)) +
                         PngChunk("IDAT", QByteArray("\x78\x9c\x03\0\0\0\0\x01", 8)) + PngChunk("IEND", QByteArray());
  // A real small JPEG whose frame is patched to claim the large size.
  QByteArray jpeg = Encoded(imgJPG);
  const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  // The height starts at 5 and the width at 7, both big-endian. 20000 is 0x4E20, written as 4E and
  // then 20.
  for (int i : {5, 7}) {
    jpeg[sof + i] = static_cast<char>(20000 >> 8);
    jpeg[sof + i + 1] = static_cast<char>(20000 & 0xFF);
  }
  // One deflate tile as large as the picture, with ten bytes of data.
  const QByteArray tiff = QByteArray("II*\0", 4) + Le32(8) + Le16(10) + TiffEntry(256, 4, 20000) +
                          TiffEntry(257, 4, 20000) + TiffEntry(258, 3, 8) + TiffEntry(259, 3, 8) +
                          TiffEntry(262, 3, 1) + TiffEntry(277, 3, 1) + TiffEntry(322, 4, 20000) +
                          TiffEntry(323, 4, 20000) + TiffEntry(324, 4, 8) + TiffEntry(325, 4, 10) + Le32(0);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"claims.png", png}, {"claims.jpg", jpeg}, {"claims.tif", tiff}};
  QTemporaryDir dir;
  for (const auto& c : cases) {
    const QString path = dir.filePath(QLatin1String(c.name));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    try {
      Load(path);
      ADD_FAILURE() << c.name << " was decoded";
    } catch (const EImageError& e) {
      // Here the other message is required, so these 4 * 10^8 pixels have to pass the pixel limit
      // and be stopped by comparing the data length with the size. Deflate reaches about 1000 to 1
      // at best, so the eight bytes in the PNG could never fill 1.2 GB of rows.
      EXPECT_THAT(e.Message().toStdString(), HasSubstr("Image data too short for its size (20000 x 20000)")) << c.name;
    }
  }
}

// Run-length data may legitimately stop early (the rest of the picture is
// black), so a short file can describe a large picture; memory then follows
// the rows the runs really paint.
TEST(HostileFileTest, RunLengthBitmapTakesMemoryOnlyForThePaintedRows) {
  const int side = 20000;
  // Two palette entries, one run of 200 pixels of colour 1 at the bottom
  // left, then the end of the bitmap.
  const QByteArray palette = Le32(0x00000000) + Le32(0x00336699);
  // The first pair repeats colour 1 for 0xC8 = 200 pixels; the pair 00 01 ends the bitmap.
  const QByteArray runs = QByteArray("\xC8\x01\x00\x01", 4);
  // The pixel data starts after the file header, the info header and two palette entries of four
  // bytes: 14 + 40 + 8 = 62.
  const int offset = 14 + 40 + palette.size();
  const QByteArray bmp = QByteArray("BM") + Le32(offset + runs.size()) + Le32(0) + Le32(offset) + Le32(40) +
                         Le32(side) + Le32(side) + Le16(1) + Le16(8) + Le32(1) + Le32(runs.size()) + Le32(0) + Le32(0) +
                         Le32(2) + Le32(0) + palette + runs;
  TBmpCodec codec;
  const auto image = codec.DecodeBytes(reinterpret_cast<const uint8_t*>(bmp.constData()), bmp.size());
  ASSERT_EQ(image->Width(), side);
  ASSERT_EQ(image->Height(), side);
  // Bitmap rows run from the bottom up, so the first run lands in the last row. Palette entries
  // are stored as blue, green, red, so 0x00336699 in little-endian order means red 0x33, green
  // 0x66 and blue 0x99.
  EXPECT_EQ(image->GetPixel(0, side - 1), C8(0x33, 0x66, 0x99));
  EXPECT_EQ(image->GetPixel(199, side - 1), C8(0x33, 0x66, 0x99));
  EXPECT_EQ(image->GetPixel(200, side - 1), C8(0, 0, 0));
  EXPECT_EQ(image->GetPixel(side / 2, 0), C8(0, 0, 0));
  // Measured after the pixel reads above, so reading an unpainted row must not bring in memory for
  // it either. Full rows of three bytes per pixel would take 1.2 GB; the one painted row takes
  // about 60 kB.
  EXPECT_LT(image->AllocatedBytes(), size_t{1} << 20);
}

TEST(HostileFileTest, ImagesBeyondTheMemoryBudgetAreRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("budget.png"));
  Save(*Gradient(1000, 1000, TPixelFormat{8, false, false}), imgPNG, path);
  // The budget is a global setting. The destructor sets it back to 0 on every way out, including
  // an exception from the last Load, so other tests are not affected. The picture is made and
  // saved before the budget is lowered.
  struct TRestore {
    ~TRestore() { SetImageMemoryBudget(0); }
  } restore;
  SetImageMemoryBudget(int64_t{2} << 20);  // 3 MB of pixels do not fit
  try {
    Load(path);
    ADD_FAILURE() << "decoded beyond the budget";
  } catch (const EImageError& e) {
    EXPECT_THAT(e.Message().toStdString(), HasSubstr("Image too large (1000 x 1000)"));
    EXPECT_THAT(e.Message().toStdString(), HasSubstr(path.toStdString()));
  }
  // The pixels take 3,000,000 bytes, between the 2,097,152 refused above and the 4,194,304 allowed
  // now. The same file loading here shows that the budget alone caused the refusal.
  SetImageMemoryBudget(int64_t{4} << 20);
  EXPECT_EQ(Load(path)->Width(), 1000);
}

// The end marker only closes the file: without it every pixel is still
// there. Data missing inside the scan is an error even where the file goes
// on with an end marker, which libjpeg alone would accept and paint grey.
TEST(JpegCodecTest, AMissingEndMarkerIsAcceptedAndMissingScanDataIsNot) {
  const QByteArray complete = Encoded(imgJPG);
  // The cut further down removes exactly two bytes, which is the end marker only if the encoder
  // wrote nothing behind it.
  ASSERT_TRUE(complete.endsWith(QByteArray("\xFF\xD9", 2)));
  const int scan = complete.indexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(scan, 0);
  // Half way from the scan header to the end of the file, so the cut falls into the compressed
  // pixel data and the headers stay whole.
  const int middle = scan + (complete.size() - scan) / 2;
  QTemporaryDir dir;
  const QString whole = dir.filePath(QStringLiteral("whole.jpg"));
  ASSERT_TRUE(WriteFile(whole, complete));
  const auto reference = Load(whole);

  const QString unended = dir.filePath(QStringLiteral("unended.jpg"));
  ASSERT_TRUE(WriteFile(unended, complete.left(complete.size() - 2)));
  const auto loaded = Load(unended);
  ASSERT_EQ(loaded->Width(), reference->Width());
  ASSERT_EQ(loaded->Height(), reference->Height());
  for (int y = 0; y < reference->Height(); ++y) {
    ASSERT_EQ(0, std::memcmp(loaded->Row(y), reference->Row(y), reference->RowBytes())) << "row " << y;
  }

  // The first variant looks properly finished because the end marker is put back; the second
  // simply stops. Both have to be refused.
  for (const QByteArray& cut : {complete.left(middle) + QByteArray("\xFF\xD9", 2), complete.left(middle)}) {
    const QString path = dir.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(WriteFile(path, cut));
    EXPECT_THROW(Load(path), EImageError) << cut.size();
  }
}

// A PNG eXIf chunk's orientation is applied like the JPEG and TIFF ones.
TEST(ImageOrientationTest, PngExifOrientationIsApplied) {
  TImageBuffer image(3, 2, TPixelFormat{8, false, false});
  for (int y = 0; y < 2; ++y) {
    // All six pixels differ, so any wrong turn or mirroring shows.
    for (int x = 0; x < 3; ++x) image.SetPixel(x, y, C8(x * 80, y * 200, 7));
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TPngCodec().Encode(image, buffer);
  const QByteArray plain = buffer.data();
  // "MM", 42, the directory at 8 with one entry: orientation (0x0112), SHORT, 6.
  const QByteArray exif = QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
  // The signature takes 8 bytes and the IHDR chunk 25: 13 bytes of data and 12 around them. IHDR
  // has to stay first, so the new chunk goes directly behind it and ahead of the image data.
  const int after_header = 8 + 25;
  const QByteArray turned = plain.left(after_header) + PngChunk("eXIf", exif) + plain.mid(after_header);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("turned.png"));
  ASSERT_TRUE(WriteFile(path, turned));
  const auto loaded = Load(path);
  ASSERT_EQ(loaded->Width(), 2);
  ASSERT_EQ(loaded->Height(), 3);
  // Turned 90 degrees clockwise to view: the stored bottom row becomes the
  // left column, read top to bottom.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) {
      // For example, the top left pixel (0, 0) comes from the stored (0, 1), and the bottom right
      // (1, 2) from the stored (2, 0).
      EXPECT_EQ(loaded->GetPixel(x, y), image.GetPixel(y, 1 - x)) << x << "," << y;
    }
  }
}

}  // namespace
