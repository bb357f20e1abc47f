// The format table: lookups by extension and by content, the texts it hands
// to the window, the JPEG quality mapping, and how the tool picks a codec
// for loading and saving.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>

#include "codecs/graphic.h"
#include "image_error.h"
#include "image_tool.h"
#include "codecs/known_image_formats.h"
#include "codecs/png_codec.h"
#include "test_files.h"

namespace {

using test_files::ReadFile;
using test_files::WriteFile;
using ::testing::HasSubstr;

// Gives its length so the array holds exactly the eight signature bytes. It serves both as
// hand-made file content and as the prefix expected in files the tool has saved.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A real 3 x 2 PNG made by the engine's encoder.
QByteArray SmallPng() {
  TImageBuffer image(3, 2, TPixelFormat{8, false, false});
  // Channels at the ends of the 16-bit range survive the trip through the 8-bit PNG unchanged. The
  // load test below relies on that when it expects exactly this pixel back at (1, 1).
  image.SetPixel(1, 1, TPixel16{65535, 0, 0, 65535});
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TPngCodec().Encode(image, buffer);
  return buffer.data();
}

const TKnownImageFormats& Formats() { return TKnownImageFormats::Instance(); }

// One lookup by extension. A tag of imgNone means the extension must not match.
struct ExtensionCase {
  const char* extension;
  int tag;
};

TEST(KnownImageFormatsTest, FindByExtension) {
  // Case is ignored and one leading dot is optional, but the rest must match in full: a second
  // dot, a trailing space, a shortened "jpe" or a lengthened "heics" all give imgNone.
  const ExtensionCase cases[] = {
      {"JpEg", imgJPG},  {".jpeg", imgJPG}, {"jpg", imgJPG},   {".BMP", imgBMP},   {"gif", imgGIF},
      {"Png", imgPNG},   {"tif", imgTIF},   {".TIFF", imgTIF}, {"jpe", imgNone},   {"..png", imgNone},
      {"", imgNone},     {".", imgNone},    {"png ", imgNone}, {"webp", imgWEBP},  {".AVIF", imgAVIF},
      {"heic", imgHEIC}, {"HeIf", imgHEIC}, {".hif", imgHEIC}, {"heics", imgNone},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(Formats().FindByExtension(QString::fromLatin1(c.extension)), c.tag) << c.extension;
    // IsKnownExtension has to agree with FindByExtension for every row, so it needs no expected
    // value of its own.
    EXPECT_EQ(Formats().IsKnownExtension(QString::fromLatin1(c.extension)), c.tag != imgNone) << c.extension;
  }
}

// One file to identify. The content is a QByteArray because many headers contain zero bytes;
// literals with such bytes need an explicit length, or they would be cut at the first zero.
struct FileCase {
  const char* name;
  QByteArray content;
  int tag;
};

// The start of an ISO media file: its file type box with the brands,
// followed by the beginning of a meta box.
QByteArray FileTypeBox(const char* major, std::initializer_list<const char*> compatible) {
  // Everything in the box after its size field: the type, the major brand, four zero bytes for the
  // minor version, then the compatible brands. Each brand has to be four characters long.
  QByteArray box = QByteArray("ftyp") + major + QByteArray(4, '\0');
  for (const char* brand : compatible) box += brand;
  QByteArray size(4, '\0');
  // The size is big-endian and counts its own four bytes. Only the lowest byte is filled in, so
  // the box must stay below 256 bytes. With two compatible brands it is 4 + 4 + 4 + 8 + 4 = 24.
  size[3] = static_cast<char>(box.size() + 4);
  return size + box + QByteArray("\0\0\0\x40metafollowing boxes", 23);
}

TEST(KnownImageFormatsTest, FindForFileTriesTheExtensionBeforeTheContent) {
  // A 14-byte BMP file header, then the info header's size field, 40 in little-endian order, then
  // zeros. The "BMP is not enough" row below shows that the letters BM alone are not accepted.
  const QByteArray bmp = QByteArray("BM") + QByteArray(12, '\0') + QByteArray("\x28\0\0\0", 4) + QByteArray(40, '\0');
  // Content decides only when the extension is unknown, so PNG data in x.bmp still counts as BMP.
  // For ISO media files the compatible brands matter too: with the major brand mif1, a listed avif
  // or heic settles the format. The last row keeps the whole 16-byte file type box plus four bytes
  // of the next one, and that must still give imgNone.
  const FileCase cases[] = {
      {"photo.JpEg", kPngSignature + "rest", imgJPG},  // the extension wins over the content
      {"photo.jpe", QByteArray("\xFF\xD8\xFF\xE0rest", 8), imgJPG},
      {"photo.jpe", QByteArray("plain text"), imgNone},
      {"x.dat", kPngSignature + "rest", imgPNG},
      {"x.bmp", kPngSignature + "rest", imgBMP},
      {"noextension", QByteArray("GIF89a rest"), imgGIF},
      {"noextension", QByteArray("GIF87a rest"), imgGIF},
      {"noextension", QByteArray("GIF88a rest"), imgNone},
      {"scan.raw", QByteArray("II*\0rest", 8), imgTIF},
      {"scan.raw", QByteArray("MM\0*rest", 8), imgTIF},
      {"picture.img", bmp, imgBMP},
      {"picture.img", QByteArray("BMP is not enough"), imgNone},
      {"short", QByteArray("GIF8"), imgNone},
      {".png", kPngSignature, imgPNG},  // a leading dot is no extension: found by content
      {"noextension", QByteArray("RIFF\x10\0\0\0WEBPVP8 rest", 20), imgWEBP},
      {"noextension", QByteArray("RIFF\x10\0\0\0WAVEfmt rest", 20), imgNone},
      {"noextension", FileTypeBox("avif", {"mif1", "miaf"}), imgAVIF},
      {"noextension", FileTypeBox("mif1", {"miaf", "avif"}), imgAVIF},
      {"noextension", FileTypeBox("heic", {"mif1", "heic"}), imgHEIC},
      {"noextension", FileTypeBox("mif1", {"heic"}), imgHEIC},
      {"noextension", FileTypeBox("isom", {"iso2", "mp41"}), imgNone},  // a video
      {"noextension", FileTypeBox("heic", {}).left(20), imgNone},       // too short to tell
  };
  // All rows share this directory and several reuse a name, so each WriteFile must replace the
  // earlier content. Otherwise the GIF88a row would still see a valid GIF header.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const FileCase& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteFile(path, c.content));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(Formats().FindForFile(path, file), c.tag) << c.name << " " << c.content.toStdString();
    // The position must be back at the start whether the extension decided, the content decided or
    // nothing matched, so that a decoder can read the same open file.
    EXPECT_EQ(file.pos(), 0) << c.name;
  }
}

TEST(KnownImageFormatsTest, FindByContentReadsFromThePositionAndPutsItBack) {
  // The signature starts at offset 4. A lookup from position 0 sees "head" and finds nothing,
  // while one from position 4 finds PNG. Both must leave the position where it was.
  QByteArray data = QByteArray("head") + kPngSignature + "rest";
  QBuffer buffer(&data);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  EXPECT_EQ(Formats().FindByContent(buffer), imgNone);
  EXPECT_EQ(buffer.pos(), 0);
  ASSERT_TRUE(buffer.seek(4));
  EXPECT_EQ(Formats().FindByContent(buffer), imgPNG);
  EXPECT_EQ(buffer.pos(), 4);
}

TEST(KnownImageFormatsTest, FileMasks) {
  // The whole string is compared, so the order, the lower case and the separators count as well.
  // Adding an extension to the table means extending this text.
  EXPECT_EQ(Formats().GetFileMasks(),
            QStringLiteral("*.bmp;*.gif;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.webp;*.avif;*.heic;*.heif;*.hif"));
}

TEST(KnownImageFormatsTest, NamesDefaultExtensionsAndCodecs) {
  // An empty name marks a tag without a format. The values 9 and -1 must behave just like imgNone;
  // a new format that took tag 9 would break that row and the one in UnknownOutputTag.
  const struct {
    int tag;
    const char* name;
    const char* extension;
  } cases[] = {
      {imgNone, "", ""},
      {imgBMP, "BMP", ".bmp"},
      {imgGIF, "GIF", ".gif"},
      {imgPNG, "PNG", ".png"},
      {imgJPG, "JPG", ".jpg"},
      {imgTIF, "TIF", ".tif"},
      {imgWEBP, "WEBP", ".webp"},
      {imgAVIF, "AVIF", ".avif"},
      {imgHEIC, "HEIC", ".heic"},
      {9, "", ""},
      {-1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Formats().GetDefaultExtension(c.tag), QString::fromLatin1(c.extension)) << c.tag;
    const TImageFormat* format = Formats().Format(c.tag);
    const std::unique_ptr<TGraphic> graphic = Formats().CreateGraphic(c.tag);
    if (*c.name == '\0') {
      EXPECT_EQ(format, nullptr) << c.tag;
      EXPECT_EQ(graphic, nullptr) << c.tag;
      continue;
    }
    // Asserts rather than expects, because the next line dereferences the pointer. The same holds
    // for the graphic below.
    ASSERT_NE(format, nullptr) << c.tag;
    EXPECT_EQ(format->Name, QString::fromLatin1(c.name));
    ASSERT_NE(graphic, nullptr) << c.tag;
    EXPECT_EQ(graphic->Tag(), c.tag);
    // The table's default extension includes the dot, while the codec's own does not, so the dot
    // is added before comparing.
    EXPECT_EQ(QStringLiteral(".") + graphic->DefaultExtension(), QString::fromLatin1(c.extension));
  }
  // The table keeps extensions in upper case and without a dot, unlike the lower-case default
  // extensions and file masks.
  EXPECT_EQ(Formats().Format(imgJPG)->Extensions, QStringList({"JPG", "JPEG"}));
  EXPECT_EQ(Formats().Format(imgTIF)->Extensions, QStringList({"TIF", "TIFF"}));
  EXPECT_EQ(Formats().Format(imgHEIC)->Extensions, QStringList({"HEIC", "HEIF", "HIF"}));
}

TEST(KnownImageFormatsTest, OnlyGifHasAWarning) {
  // Running up to kLastTag brings a new format into this check as soon as that constant is raised.
  for (int tag = imgNone; tag <= TKnownImageFormats::kLastTag; ++tag) {
    // A marker text shows that the output argument is left alone when there is no warning.
    QString text = QStringLiteral("unchanged");
    const bool has_warning = Formats().GetFormatWarning(tag, text);
    if (tag == imgGIF) {
      EXPECT_TRUE(has_warning);
      EXPECT_EQ(text, QStringLiteral("Current version of GIF library cannot save GIF images with transparency. "
                                     "Please either select a fixed background color or use PNG output format."));
    } else {
      EXPECT_FALSE(has_warning) << tag;
      EXPECT_EQ(text, QStringLiteral("unchanged")) << tag;
    }
  }
}

TEST(JpegQualityTest, LevelToFactor) {
  const struct {
    int level;
    // The factor is ten times the level, with the level limited to 0 to 10 and the factor never
    // below 1. So 11 gives 100, and both 0 and -3 give 1.
    int factor;
  } cases[] = {{0, 1}, {1, 10}, {3, 30}, {5, 50}, {7, 70}, {9, 90}, {10, 100}, {-3, 1}, {11, 100}};
  for (const auto& c : cases) EXPECT_EQ(JpegQualityFactor(c.level), c.factor) << c.level;
}

TEST(ImageToolLoadTest, PngDataIsReadByContentUnlessTheExtensionNamesAnotherFormat) {
  QTemporaryDir dir;
  const QString dat = dir.filePath(QStringLiteral("x.dat"));
  const QString bmp = dir.filePath(QStringLiteral("x.bmp"));
  ASSERT_TRUE(WriteFile(dat, SmallPng()));
  ASSERT_TRUE(WriteFile(bmp, SmallPng()));

  TImageTool tool;
  // The extension .dat is unknown, so the content picks the codec, and SourceFormat must record
  // what was found.
  tool.LoadFromFile(dat);
  EXPECT_EQ(tool.SourceFormat, imgPNG);
  EXPECT_EQ(tool.FileName, dat);
  ASSERT_NE(tool.Image(), nullptr);
  EXPECT_EQ(tool.Image()->Width(), 3);
  EXPECT_EQ(tool.Image()->GetPixel(1, 1), (TPixel16{65535, 0, 0, 65535}));

  try {
    // A known extension is final: the BMP codec gets the data and rejects it, with no second
    // attempt by content.
    tool.LoadFromFile(bmp);
    FAIL() << "PNG data named .bmp was decoded";
  } catch (const EImageError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Not a BMP file"));
  }
  EXPECT_EQ(tool.Image(), nullptr);  // the previous image was released first
}

TEST(ImageToolLoadTest, UnknownFormatAndMissingFile) {
  QTemporaryDir dir;
  const QString notes = dir.filePath(QStringLiteral("notes.txt"));
  ASSERT_TRUE(WriteFile(notes, "not an image"));
  TImageTool tool;
  try {
    tool.LoadFromFile(notes);
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unknown image format: ") + notes);
  }
  const QString missing = dir.filePath(QStringLiteral("missing.png"));
  try {
    tool.LoadFromFile(missing);
    FAIL();
  } catch (const EImageError& e) {
    // Only the path is required in the message; the rest of the wording is left open.
    EXPECT_THAT(e.Message().toStdString(), HasSubstr(missing.toStdString()));
  }
}

TEST(ImageToolSaveTest, UnknownOutputTag) {
  QTemporaryDir dir;
  // An output tag of imgNone falls back to the source format, so with both at imgNone the message
  // names tag 0. HEIC has a codec for loading but refuses to save, hence its different message.
  const struct {
    int output;
    int source;
    const char* message;
  } cases[] = {{9, imgPNG, "No class for image format tag (9)"},
               {imgNone, imgNone, "No class for image format tag (0)"},
               {imgHEIC, imgPNG, "Images cannot be saved in the HEIC format"}};
  for (const auto& c : cases) {
    TImageTool tool;
    tool.SetImage(std::make_unique<TImageBuffer>(2, 2, TPixelFormat{}));
    tool.OutputFormat = c.output;
    tool.SourceFormat = c.source;
    const QString target = dir.filePath(QStringLiteral("out.img"));
    try {
      tool.SaveToFile(target);
      FAIL() << c.message;
    } catch (const EImageError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
    // A failed save must not leave a target file behind.
    EXPECT_FALSE(QFile::exists(target));
  }
}

TEST(ImageToolSaveTest, OriginalWritesTheSourceFormat) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("source.jpg"));
  {
    // The tool makes its own JPEG source. OutputFormat is set explicitly here because the image
    // was handed over with SetImage and not loaded from a file.
    TImageTool tool;
    tool.SetImage(std::make_unique<TImageBuffer>(16, 16, TPixelFormat{}));
    tool.OutputFormat = imgJPG;
    tool.SaveToFile(source);
  }
  // Loading source.jpg sets the source format to JPG, which imgNone then selects for output; any
  // other tag overrides it. HEIC is absent because it cannot be saved.
  const struct {
    int output;
    int written;
  } cases[] = {{imgNone, imgJPG}, {imgPNG, imgPNG},   {imgBMP, imgBMP},  {imgGIF, imgGIF},
               {imgTIF, imgTIF},  {imgWEBP, imgWEBP}, {imgAVIF, imgAVIF}};
  for (const auto& c : cases) {
    TImageTool tool;
    tool.LoadFromFile(source);
    tool.OutputFormat = c.output;
    tool.JpegQuality = 3;
    // A neutral name, so only the content tells what was written.
    const QString target = dir.filePath(QStringLiteral("out.data"));
    // Each round writes to the same path, so the content found below also depends on the save
    // replacing the previous round's file.
    tool.SaveToFile(target);
    tool.FreeImage();
    EXPECT_EQ(tool.Image(), nullptr);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(Formats().FindByContent(file), c.written) << c.output;
  }
}

TEST(ImageToolSaveTest, SavingReplacesAnExistingTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("out.png"));
  ASSERT_TRUE(WriteFile(target, QByteArray(5000, 'x')));
  TImageTool tool;
  tool.SetImage(std::make_unique<TImageBuffer>(4, 4, TPixelFormat{}));
  tool.OutputFormat = imgPNG;
  tool.SaveToFile(target);
  EXPECT_TRUE(ReadFile(target).startsWith(kPngSignature));
  // The directory must hold the target and nothing else, so a save may not leave a working file or
  // a backup beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.png"}));
}

TEST(ImageToolSaveTest, ALinkAtTheTargetIsReplacedNotFollowed) {
  QTemporaryDir dir;
  // The link targets live in a subdirectory, which keeps them out of the file listing checked at
  // the end.
  const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString existing = elsewhere + QStringLiteral("/kept.txt");
  ASSERT_TRUE(WriteFile(existing, "keep me"));
  // Following the dangling link would create never.png, and following the other would overwrite
  // kept.txt. The checks below rule out both.
  const struct {
    const char* name;
    QString points_to;
  } cases[] = {{"dangling", elsewhere + QStringLiteral("/never.png")}, {"to a file", existing}};
  for (const auto& c : cases) {
    const QString target = dir.filePath(QStringLiteral("out.png"));
    // QFile::link does not overwrite an existing file, so the result of the previous round has to
    // go first. In the first round there is nothing to remove, and the return value is ignored.
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(c.points_to, target)) << c.name;
    TImageTool tool;
    tool.SetImage(std::make_unique<TImageBuffer>(4, 4, TPixelFormat{}));
    tool.OutputFormat = imgPNG;
    tool.SaveToFile(target);
    const QFileInfo written(target);
    // Reading the target would succeed through a link as well, so the signature check alone could
    // not tell a replaced link from a followed one.
    EXPECT_FALSE(written.isSymLink()) << c.name;
    EXPECT_TRUE(ReadFile(target).startsWith(kPngSignature)) << c.name;
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/never.png"))) << c.name;
    EXPECT_EQ(ReadFile(existing), QByteArray("keep me")) << c.name;
    // QDir::Hidden is added because the listing otherwise skips hidden files, and a leftover with
    // a leading dot would go unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.png"})) << c.name;
  }
}

}  // namespace
