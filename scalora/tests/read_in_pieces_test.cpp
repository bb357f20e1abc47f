// PNG and TIFF files are read from their stream in pieces: the decoder never
// asks the file for much more than a chunk, strip or tile at a time, and
// gives the pixels that decoding the file held in memory gives. A cut file
// fails as it did.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>

#include "image_error.h"
#include "image_tool.h"
#include "codecs/known_image_formats.h"
#include "test_files.h"

namespace {

// A file in memory that notes the largest read asked of it.
class TCountingBuffer : public QBuffer {
 public:
  qint64 largest = 0;

 protected:
  qint64 readData(char* data, qint64 size) override {
    largest = std::max(largest, size);
    return QBuffer::readData(data, size);
  }
};

class ReadInPieces : public ::testing::TestWithParam<TImageFormatTag> {};

TEST_P(ReadInPieces, GivesTheSamePixelsAsTheFileInMemory) {
  const std::unique_ptr<TGraphic> codec = TKnownImageFormats::Instance().CreateGraphic(GetParam());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.") + codec->DefaultExtension());
  {
    // Noise, so that the file is large.
    auto image = std::make_unique<TImageBuffer>(800, 600, TPixelFormat{16, false, false});
    uint32_t state = 1;
    for (int y = 0; y < image->Height(); ++y) {
      auto* row = reinterpret_cast<uint16_t*>(image->Row(y));
      for (int i = 0; i < image->Width() * 3; ++i)
        row[i] = static_cast<uint16_t>((state = state * 1664525u + 1013904223u) >> 16);
    }
    TImageTool tool;
    tool.SetImage(std::move(image));
    tool.OutputFormat = GetParam();
    tool.SaveToFile(path);
  }
  QByteArray bytes = test_files::ReadFile(path);
  ASSERT_GT(bytes.size(), 1 << 20);

  const auto whole =
      codec->DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
  TCountingBuffer file;
  file.setData(bytes);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto pieces = codec->Decode(file);
  EXPECT_LT(file.largest, bytes.size() / 8) << "the file was read in one go";
  ASSERT_EQ(pieces->Height(), whole->Height());
  for (int y = 0; y < whole->Height(); ++y) {
    ASSERT_EQ(std::memcmp(pieces->Row(y), whole->Row(y), whole->RowBytes()), 0) << "row " << y;
  }

  // Cut inside the image data, and cut short of the data the first part
  // of the file points to.
  for (const qsizetype keep : {bytes.size() / 2, bytes.size() - 4096}) {
    TCountingBuffer cut;
    cut.setData(bytes.left(keep));
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    EXPECT_THROW(codec->Decode(cut), EImageError) << keep;
  }
}

std::string FormatName(const ::testing::TestParamInfo<TImageFormatTag>& format) {
  return format.param == imgPNG ? "Png" : "Tiff";
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadInPieces, ::testing::Values(imgPNG, imgTIF), FormatName);

}  // namespace
