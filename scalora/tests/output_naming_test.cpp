// Output naming: tag expansion and the target path built from the pattern,
// the source path and the output format.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "image_error.h"
#include "image_tool.h"

namespace {

struct NamingCase {
  const char* label;
  // The path is only text for the naming code. No file has to exist there.
  const char* source;
  // This supplies the extension when the source has none: "/pics/photo" with imgPNG becomes
  // "photo.png".
  int source_format;
  // With imgNone, or the same format as the source, the source's own extension is kept, including
  // its case, as in "b.JPEG". Another format brings its default extension.
  int output_format;
  // An empty string is not the same as nullptr: it is a real pattern that yields the source path
  // itself, extension included, even when another format is chosen.
  const char* pattern;  // nullptr: the tool's default pattern
  int width;            // of the resized image
  int height;
  // Tags are replaced one after another, so text inserted by one can be matched by a later one. A
  // source named "%COUNTER%.jpg" with counter 7 ends up as "7.jpg".
  int counter;
  const char* expected;
};

// Relative patterns start in the source's folder. For "/pics/2019/b.JPEG",
// "../out/%PARENT%-%COUNTER%" steps up to /pics, enters out, and forms "2019-3", which has no dot
// and so receives ".JPEG". A name that already has a dot receives nothing, which is why
// "holiday.final" stays as it is. A typed ".." is a step, but a part that becomes dots through a
// tag value has them turned into underscores: "." from "..jpg" gives "_".
const NamingCase kNamingCases[] = {
    {"default pattern keeps the source format", "/pics/a.jpg", imgJPG, imgNone, nullptr, 800, 600, 1,
     "/pics/Resized/a.jpg"},
    {"default pattern with another format", "/pics/a.jpg", imgJPG, imgPNG, nullptr, 800, 600, 1, "/pics/Resized/a.png"},
    {"size tags", "/pics/a.jpg", imgJPG, imgPNG, "%FILE%_%WIDTH%x%HEIGHT%", 800, 600, 1, "/pics/a_800x600.png"},
    {"parent and counter, upper-case extension kept", "/pics/2019/b.JPEG", imgJPG, imgNone, "../out/%PARENT%-%COUNTER%",
     10, 10, 3, "/pics/out/2019-3.JPEG"},
    {"same format chosen explicitly keeps the source extension", "/pics/2019/b.JPEG", imgJPG, imgJPG, "%FILE%", 10, 10,
     1, "/pics/2019/b.JPEG"},
    {"pattern extension wins over the format", "/pics/c.jpg", imgJPG, imgPNG, "/thumbs/%FILE%%EXT%", 10, 10, 1,
     "/thumbs/c.jpg"},
    {"backslashes are separators, leading one is absolute", "/pics/d.gif", imgGIF, imgNone, "\\flat\\%FILE%", 10, 10, 1,
     "/flat/d.gif"},
    {"backslashes in a relative pattern", "/pics/2019/b.JPEG", imgJPG, imgNone, "..\\out\\%FILE%", 10, 10, 1,
     "/pics/out/b.JPEG"},
    {"a second dot counts as an extension", "/pics/holiday.final.jpg", imgJPG, imgNone, "%FILE%", 10, 10, 1,
     "/pics/holiday.final"},
    {"tokens are case-sensitive", "/pics/a.jpg", imgJPG, imgNone, "%file%", 10, 10, 1, "/pics/%file%.jpg"},
    {"unknown words stay", "/pics/a.jpg", imgJPG, imgNone, "%DATE%-%FILE%", 10, 10, 1, "/pics/%DATE%-a.jpg"},
    {"empty pattern names the source", "/pics/a.jpg", imgJPG, imgNone, "", 10, 10, 1, "/pics/a.jpg"},
    {"empty pattern, other format", "/pics/a.jpg", imgJPG, imgBMP, "", 10, 10, 1, "/pics/a.jpg"},
    {"source without extension gets the default one", "/pics/photo", imgPNG, imgNone, nullptr, 10, 10, 1,
     "/pics/Resized/photo.png"},
    {"dot files have no extension", "/pics/.hidden", imgTIF, imgNone, "%FILE%%EXT%", 10, 10, 1, "/pics/.hidden.tif"},
    {"parent of a file in the root is empty", "/a.jpg", imgJPG, imgNone, "%PARENT%-%FILE%", 10, 10, 1, "/-a.jpg"},
    {"spaces trimmed, dot and doubled separators dropped", "/pics/a.jpg", imgJPG, imgNone, "  sub//./x/../%FILE%  ", 10,
     10, 1, "/pics/sub/a.jpg"},
    {"never above the root", "/pics/a.jpg", imgJPG, imgNone, "../../../x/%FILE%", 10, 10, 1, "/x/a.jpg"},
    {"inserted text is searched by later tags", "/pics/%COUNTER%.jpg", imgJPG, imgNone, "%FILE%", 10, 10, 7,
     "/pics/7.jpg"},
    {"a backslash from a tag value stays in the name", "/pics/a\\b.jpg", imgJPG, imgNone, "%FILE%", 10, 10, 1,
     "/pics/a\\b.jpg"},
    // A name taken from the source is never a step out of the chosen folder.
    {"a file name of two dots is a name", "/pics/...jpg", imgJPG, imgNone, nullptr, 10, 10, 1, "/pics/Resized/__.jpg"},
    {"a file name of one dot is a name", "/pics/..jpg", imgJPG, imgPNG, "%FILE%", 10, 10, 1, "/pics/_.png"},
    {"dots made of typed text and a tag value", "/pics/..jpg", imgJPG, imgNone, "out/.%FILE%/x", 10, 10, 1,
     "/pics/out/__/x.jpg"},
    {"an extension of one dot is a name", "/pics/a.", imgPNG, imgNone, "%EXT%/%FILE%", 10, 10, 1, "/pics/_/a."},
    {"typed steps stay steps beside tag values", "/pics/2019/...jpg", imgJPG, imgNone, "../%FILE%", 10, 10, 1,
     "/pics/__.jpg"},
};

// Fields are set directly instead of loading a file. The blank image is there only to supply the
// values of %WIDTH% and %HEIGHT%.
std::unique_ptr<TImageTool> ToolFor(const NamingCase& c) {
  auto tool = std::make_unique<TImageTool>();
  tool->FileName = QString::fromUtf8(c.source);
  tool->SourceFormat = c.source_format;
  tool->OutputFormat = c.output_format;
  // For nullptr the assignment is skipped, so the pattern set by the constructor stays in force.
  if (c.pattern != nullptr) tool->TargetPattern = QString::fromUtf8(c.pattern);
  tool->SetImage(std::make_unique<TImageBuffer>(c.width, c.height, TPixelFormat{}));
  tool->Counter = c.counter;
  return tool;
}

TEST(OutputNamingTest, TargetFileNames) {
  for (const NamingCase& c : kNamingCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToolFor(c)->GetTargetFileName().toStdString(), c.expected);
  }
}

TEST(OutputNamingTest, DefaultPatternIsResizedFolderAndFileName) {
  // The pattern has no leading separator, so the folder is created beside each source. It names no
  // extension, which leaves that to the output format.
  EXPECT_EQ(TImageTool().TargetPattern, QStringLiteral("Resized/%FILE%"));
}

TEST(OutputNamingTest, PercentModeTargetTagsShowTheSettingAsEntered) {
  TImageTool tool;
  tool.FileName = QStringLiteral("/pics/a.jpg");
  tool.SourceFormat = imgJPG;
  tool.PercentageSize = true;
  // In percent mode %TWIDTH% and %THEIGHT% print the entered percentages, not pixel sizes worked
  // out from them. The four numbers all differ, so a mix-up between target and image size would
  // show.
  tool.TargetWidth = 50;
  tool.TargetHeight = 25;
  tool.SetImage(std::make_unique<TImageBuffer>(2000, 750, TPixelFormat{}));
  EXPECT_EQ(tool.ExpandTags(QStringLiteral("%TWIDTH%x%THEIGHT%-%WIDTH%x%HEIGHT%")), QStringLiteral("50x25-2000x750"));
}

TEST(OutputNamingTest, EveryTokenIsReplacedEverywhere) {
  TImageTool tool;
  tool.FileName = QStringLiteral("/pics/2019/b.JPEG");
  tool.SetImage(std::make_unique<TImageBuffer>(3, 4, TPixelFormat{}));
  tool.TargetWidth = 5;
  tool.TargetHeight = 6;
  tool.Counter = 12;
  // Read in order, the result is "b", ".JPEG", "2019", 3, 4, 5, 6 and 12, then the bar. The second
  // %FILE% shows that replacement does not stop at the first match.
  EXPECT_EQ(tool.ExpandTags(QStringLiteral("%FILE%%EXT%%PARENT%%WIDTH%%HEIGHT%%TWIDTH%%THEIGHT%%COUNTER%|%FILE%")),
            QStringLiteral("b.JPEG2019345612|b"));
}

TEST(OutputNamingTest, RelativeSourceIsPlacedAgainstTheWorkingDirectory) {
  TImageTool tool;
  tool.FileName = QStringLiteral("pics/a.jpg");
  tool.SourceFormat = imgJPG;
  // No image is set here. The default pattern uses no size tag, so the path can be built without
  // one.
  EXPECT_EQ(tool.GetTargetFileName(), QDir::currentPath() + QStringLiteral("/pics/Resized/a.jpg"));
  // The parent is the last folder name in the path, here the only one.
  EXPECT_EQ(tool.GetTagValue(intParent), QStringLiteral("pics"));
}

TEST(OutputNamingTest, UnknownTagIsAnImageError) {
  TImageTool tool;
  try {
    // An unknown tag raises an error here, whereas the token lookup in the next test returns an
    // empty string.
    tool.GetTagValue(8);
    FAIL() << "no error raised";
  } catch (const EImageError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Unknown image name tag (8)"));
  }
}

TEST(OutputNamingTest, MenuCaptionsPairDisplayNamesWithTokens) {
  EXPECT_EQ(GetImageNameTagDisplayName(intTargetWidth) + " (" + GetImageNameTagToken(intTargetWidth) + ")",
            QStringLiteral("Target Width (%TWIDTH%)"));
  EXPECT_EQ(GetImageNameTagDisplayName(intParent), QStringLiteral("Parent folder"));
  // The tag count is itself not a valid tag, so its token is empty.
  EXPECT_TRUE(GetImageNameTagToken(kImageNameTagCount).isEmpty());
}

}  // namespace
