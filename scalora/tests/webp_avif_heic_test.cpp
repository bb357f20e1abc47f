// WebP, AVIF and HEIF: files written by the standard tools (cwebp, avifenc,
// heif-enc; see fixtures/codecs/make_webp_avif_heic_fixtures.sh) decode to
// the pictures they were made from, turned by their orientation; the
// encoders' quality levels, deep AVIF, colour descriptions, HEIC written as
// JPEG for "Original", and damaged or hostile files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "codecs/avif_codec.h"
#include "codecs/heic_codec.h"
#include "image_error.h"
#include "image_tool.h"
#include "codecs/known_image_formats.h"
#include "pixel_formats.h"
#include "test_files.h"
#include "codecs/webp_codec.h"

// Named, as the test files share one translation unit in the build.
namespace webp_avif_heic_test {

using test_files::ReadFile;
using test_files::WriteFile;

QString Fixture(const char* name) { return QStringLiteral(SCALORA_FIXTURES "/codecs/") + QLatin1String(name); }

std::unique_ptr<TImageBuffer> Load(const QString& path) {
  TImageTool tool;
  tool.LoadFromFile(path);
  return std::make_unique<TImageBuffer>(*tool.Image());
}

// The corners of the fixtures' source: four quadrants, the bottom right one
// half transparent in the RGBA source.
enum TQuadrant { kRed, kGreen, kBlue, kWhite };

TPixel16 QuadrantColour(TQuadrant quadrant, bool withAlpha) {
  switch (quadrant) {
    case kRed: return TPixel16{65535, 0, 0, 65535};
    case kGreen: return TPixel16{0, 65535, 0, 65535};
    case kBlue: return TPixel16{0, 0, 65535, 65535};
    case kWhite: break;
  }
  return TPixel16{65535, 65535, 65535, static_cast<uint16_t>(withAlpha ? 128 * 257 : 65535)};
}

int Difference(const TPixel16& a, const TPixel16& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

struct ModernFixtureCase {
  const char* file;
  int width;
  int height;
  TPixelFormat format;
  const TQuadrant* corners;  // what shows top left, top right, bottom left, bottom right
  int tolerance;             // per channel, in 16-bit steps
};

// Upright: as drawn. Orientation 6 (turned clockwise to view): the left
// column comes to the top. Rotation by a quarter turn anticlockwise, then
// left and right exchanged: the picture transposed across its other
// diagonal.
constexpr TQuadrant kUpright[4] = {kRed, kGreen, kBlue, kWhite};
constexpr TQuadrant kTurnedClockwise[4] = {kBlue, kRed, kWhite, kGreen};
constexpr TQuadrant kTransversed[4] = {kWhite, kGreen, kBlue, kRed};

class ModernFixtureTest : public ::testing::TestWithParam<ModernFixtureCase> {};

TEST_P(ModernFixtureTest, ShowsTheSourcePictureTurnedUpright) {
  const ModernFixtureCase& c = GetParam();
  const auto image = Load(Fixture(c.file));
  ASSERT_EQ(image->Width(), c.width);
  ASSERT_EQ(image->Height(), c.height);
  EXPECT_EQ(image->Format(), c.format);
  // The middle of each quadrant, away from the edges lossy coding blurs.
  const int xs[2] = {c.width / 4, c.width * 3 / 4};
  const int ys[2] = {c.height / 4, c.height * 3 / 4};
  for (int i = 0; i < 4; ++i) {
    const TPixel16 got = image->GetPixel(xs[i % 2], ys[i / 2]);
    const TPixel16 want = QuadrantColour(c.corners[i], c.format.alpha);
    EXPECT_LE(Difference(got, want), c.tolerance)
        << "corner " << i << ": " << got.r << "," << got.g << "," << got.b << "," << got.a;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ModernFixtureTest,
                         ::testing::Values(ModernFixtureCase{"webp_lossless_rgba.webp", 16, 12, kRgba8, kUpright, 0},
                                           ModernFixtureCase{"webp_lossy_rgb.webp", 16, 12, kRgb8, kUpright, 30 * 257},
                                           // The first frame; the second is black.
                                           ModernFixtureCase{"webp_animated.webp", 16, 12, kRgb8, kUpright, 0},
                                           ModernFixtureCase{"webp_exif6.webp", 12, 16, kRgb8, kTurnedClockwise, 0},
                                           ModernFixtureCase{"avif_lossless_rgba.avif", 16, 12, kRgba8, kUpright, 0},
                                           ModernFixtureCase{"avif_irot1_imir1.avif", 12, 16, kRgb8, kTransversed, 0},
                                           ModernFixtureCase{"avif_exif6.avif", 12, 16, kRgb8, kTurnedClockwise, 0},
                                           // heif-enc's lossless mode still rounds by one step here and there.
                                           ModernFixtureCase{"heic_lossless_rgb.heic", 16, 12, kRgb8, kUpright, 257},
                                           ModernFixtureCase{"heic_lossless_rgba.heic", 16, 12, kRgba8, kUpright, 257}),
                         [](const ::testing::TestParamInfo<ModernFixtureCase>& param_info) {
                           std::string name = param_info.param.file;
                           for (char& ch : name) {
                             if (ch == '.') ch = '_';
                           }
                           return name;
                         });

// Deep files keep their depth: the 16-bit ramp of the source within what
// 10 bits and the codec's rounding lose, and with values no 8-bit picture
// has.
TEST(DeepFileTest, TenBitAvifAndHeicDecodeTo16Bits) {
  for (const char* name : {"avif_rgb10.avif", "heic_rgb10.heic"}) {
    SCOPED_TRACE(name);
    const auto image = Load(Fixture(name));
    ASSERT_EQ(image->Width(), 16);
    ASSERT_EQ(image->Height(), 12);
    EXPECT_EQ(image->Format(), kRgb16);
    int worst = 0;
    bool below_eight_bits = false;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        const TPixel16 want{static_cast<uint16_t>(1000 + x * 4000), static_cast<uint16_t>(2000 + y * 5000),
                            static_cast<uint16_t>(60000 - (x + y) * 2000), 65535};
        const TPixel16 got = image->GetPixel(x, y);
        worst = std::max(worst, Difference(got, want));
        below_eight_bits = below_eight_bits || got.r % 257 != 0 || got.g % 257 != 0;
      }
    }
    EXPECT_LE(worst, 2 * 257);
    EXPECT_TRUE(below_eight_bits);
  }
}

// libheif applies a HEIF file's rotation and mirror itself; it reads AVIF
// too, so the same file must come out as the AVIF codec turns it.
TEST(HeicCodecTest, AppliesTheFilesTransforms) {
  const QByteArray bytes = ReadFile(Fixture("avif_irot1_imir1.avif"));
  THeicCodec heif;
  const auto by_heif = heif.DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  const auto by_avif = Load(Fixture("avif_irot1_imir1.avif"));
  ASSERT_EQ(by_heif->Width(), 12);
  ASSERT_EQ(by_heif->Height(), 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 12; ++x) ASSERT_EQ(by_heif->GetPixel(x, y), by_avif->GetPixel(x, y)) << x << "," << y;
  }
}

// ---- encoding ----

std::unique_ptr<TImageBuffer> Photo(int width, int height, TPixelFormat format) {
  auto image = std::make_unique<TImageBuffer>(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int noise = (x * 7919 + y * 104729) % 97;
      image->SetPixel(x, y,
                      TPixel16{static_cast<uint16_t>(x * 65535 / width), static_cast<uint16_t>(y * 65535 / height),
                               static_cast<uint16_t>(noise * 600), static_cast<uint16_t>(65535 - x * 300)});
    }
  }
  return image;
}

QByteArray Write(const TImageBuffer& image, int tag, int level) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const auto codec = TKnownImageFormats::Instance().CreateGraphic(tag);
  codec->SetQuality(JpegQualityFactor(level));
  codec->Encode(image, buffer);
  return buffer.data();
}

std::unique_ptr<TImageBuffer> Read(int tag, const QByteArray& bytes) {
  return TKnownImageFormats::Instance().CreateGraphic(tag)->DecodeBytes(
      reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

int WorstDifference(const TImageBuffer& a, const TImageBuffer& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) worst = std::max(worst, Difference(a.GetPixel(x, y), b.GetPixel(x, y)));
  }
  return worst;
}

double MeanDifference(const TImageBuffer& a, const TImageBuffer& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) sum += Difference(a.GetPixel(x, y), b.GetPixel(x, y));
  }
  return sum / (a.Width() * a.Height());
}

// Lower levels give smaller files and larger differences; level 10 is
// lossless; alpha survives every level.
TEST(QualityLevelTest, LevelsTradeSizeForFidelity) {
  const auto photo = Photo(64, 48, kRgba8);
  for (const int tag : {imgWEBP, imgAVIF}) {
    SCOPED_TRACE(tag);
    int previous_size = 0;
    double previous_error = 65536;
    for (const int level : {2, 6, 9, 10}) {
      const QByteArray bytes = Write(*photo, tag, level);
      const auto back = Read(tag, bytes);
      ASSERT_EQ(back->Format(), kRgba8) << level;
      const double error = MeanDifference(*photo, *back);
      // Lossless files of this regular pattern can be smaller than lossy ones.
      if (level < 10) {
        EXPECT_GT(bytes.size(), previous_size) << level;
      }
      EXPECT_LT(error, previous_error) << level;
      if (level == 10) {
        EXPECT_EQ(WorstDifference(*photo, *back), 0);
      }
      previous_size = static_cast<int>(bytes.size());
      previous_error = error;
    }
  }
}

TEST(QualityLevelTest, AvifQuantizer) {
  const struct {
    int factor;
    int quantizer;
  } cases[] = {{1, 63}, {10, 57}, {50, 32}, {70, 19}, {90, 6}, {100, 0}, {0, 63}, {101, 0}};
  for (const auto& c : cases) EXPECT_EQ(AvifQuantizer(c.factor), c.quantizer) << c.factor;
}

// 16-bit pictures are written as 10-bit AVIF and come back as 16 bits.
TEST(AvifCodecTest, DeepPicturesKeepTenBits) {
  const auto photo = Photo(40, 30, kRgba16);
  const auto back = Read(imgAVIF, Write(*photo, imgAVIF, 10));
  EXPECT_EQ(back->Format(), kRgba16);
  // 10 bits: within half a step of 1023 after rounding both ways.
  EXPECT_LE(WorstDifference(*photo, *back), 65535 / 1023);
}

TEST(AvifCodecTest, ColourDescriptionIsCarried) {
  auto photo = Photo(16, 16, kRgb8);
  photo->cicp = TCicp{9, 16};  // BT.2020 primaries, PQ transfer
  const QByteArray avif = Write(*photo, imgAVIF, 8);
  EXPECT_EQ(Read(imgAVIF, avif)->cicp, (TCicp{9, 16}));
  // libheif reads the colour box of the HEIF container AVIF shares.
  EXPECT_EQ(Read(imgHEIC, avif)->cicp, (TCicp{9, 16}));
  // Formats without a place for it are written without it.
  EXPECT_FALSE(Read(imgWEBP, Write(*Read(imgAVIF, avif), imgWEBP, 8))->cicp.IsSpecified());
}
TEST(WebpCodecTest, SidesBeyondWebpsLimitFailWithAMessage) {
  TImageBuffer wide(16384, 1, kRgb8);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TWebpCodec codec;
  try {
    codec.Encode(wide, buffer);
    FAIL() << "a 16384 pixel wide WebP was written";
  } catch (const EImageError& e) {
    EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr("too large for WebP"));
  }
  EXPECT_TRUE(buffer.data().isEmpty());
}

// ---- HEIC as a source ----

// "Original" for a HEIC source writes JPEG, and the name gets ".jpg".
TEST(HeicSourceTest, OriginalIsWrittenAsJpeg) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("phone.HEIC"));
  ASSERT_TRUE(QFile::copy(Fixture("heic_lossless_rgb.heic"), source));
  TImageTool tool;
  tool.TargetPattern = QStringLiteral("%FILE%_small");
  tool.LoadFromFile(source);
  EXPECT_EQ(tool.SourceFormat, imgHEIC);
  tool.Resize();
  const QString target = tool.GetTargetFileName();
  EXPECT_EQ(target, dir.filePath(QStringLiteral("phone_small.jpg")));
  tool.SaveToFile(target);
  EXPECT_TRUE(ReadFile(target).startsWith("\xFF\xD8"));
}

// ---- damaged and hostile files ----

// Each fixture with its size claim patched far beyond any memory: refused
// with a message, before the pixels are decoded.
TEST(HostileFileTest, PatchedSizeClaimsAreRefused) {
  QTemporaryDir dir;
  for (const char* name : {"avif_lossless_rgba.avif", "heic_lossless_rgb.heic"}) {
    QByteArray bytes = ReadFile(Fixture(name));
    const qsizetype ispe = bytes.indexOf("ispe");
    ASSERT_GT(ispe, 0) << name;
    bytes.replace(ispe + 8, 8, QByteArray("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));  // 100000 x 100000
    const QString path = dir.filePath(QLatin1String(name));
    ASSERT_TRUE(WriteFile(path, bytes));
    try {
      Load(path);
      ADD_FAILURE() << name << " was decoded";
    } catch (const EImageError& e) {
      EXPECT_FALSE(e.Message().isEmpty()) << name;
    }
  }
  // A lossless WebP header claiming 16383 x 16383, the most the format
  // has, with a few bytes of data: an error, not 1 GiB of pixels.
  QByteArray webp = ReadFile(Fixture("webp_lossless_rgba.webp"));
  ASSERT_EQ(webp.mid(12, 4), QByteArray("VP8L"));
  webp[21] = static_cast<char>(0xFF);  // 14 bits of width - 1, 14 of height - 1
  webp[22] = static_cast<char>(0xFF);
  webp[23] = static_cast<char>(0xFF);
  webp[24] = static_cast<char>(webp[24] | 0x0F);
  const QString path = dir.filePath(QStringLiteral("huge.webp"));
  ASSERT_TRUE(WriteFile(path, webp));
  EXPECT_THROW(Load(path), EImageError);
}

TEST(HostileFileTest, HeicDecoderChecksItsPixelLimit) {
  const QByteArray bytes = ReadFile(Fixture("heic_lossless_rgb.heic"));
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  THeicCodec codec;
  codec.SetMaxPixels(16 * 12 - 1);
  EXPECT_THROW(codec.DecodeBytes(data, static_cast<size_t>(bytes.size())), EImageError);
  codec.SetMaxPixels(16 * 12);
  EXPECT_NO_THROW(codec.DecodeBytes(data, static_cast<size_t>(bytes.size())));
}

// Found by the fuzzer: a 622-byte grid of 16 x 89 pixels made of 64 x 356
// tiles; libheif would allocate their canvas, half a gigabyte, before
// failing.
TEST(HostileFileTest, GridTilesFarBeyondThePictureAreRefused) {
  const QByteArray bytes = ReadFile(Fixture("heic_coded_size_claims_more.heic"));
  ASSERT_EQ(bytes.size(), 622);
  THeicCodec codec;
  codec.SetMaxPixels(int64_t{1} << 24);
  try {
    codec.DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    FAIL() << "decoded";
  } catch (const EImageError& e) {
    EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr("Security limit exceeded"));
  }
}

}  // namespace webp_avif_heic_test
