// bench-links: scalora_engine
// Scalora's per-file work as the batch does it: load and resize, save.
//
//   scalora_resize_bench SRC OUT WIDTH HEIGHT FIT LEVEL
//       loads SRC, resizes it into WIDTH x HEIGHT with fitting method FIT,
//       saves OUT in the format its extension names (JPEG at quality level
//       LEVEL, 0..10, when it names none), and prints the time of each step
//       on stderr. bench/scalora_resize.sh runs it beside
//       ImageMagick and vipsthumbnail.
//   scalora_resize_bench --hostile DIR
//       writes into DIR small files whose headers claim huge pictures (a
//       PNG, a tiled TIFF, a JPEG with an EXIF orientation, a JPEG cut
//       inside its scan, a run-length BMP); bench/scalora_resize.sh hostile
//       runs the first form on each and reports the peak memory.
//   scalora_resize_bench
//       without arguments, times the resample alone on a synthetic
//       6000 x 4000 8-bit RGB image into 1920 x 1280 with the batch's
//       kernel, once per thread count and instruction set, so the resample's share can be read
//       apart from the codecs.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>

#include "image_buffer.h"
#include "codecs/jpeg_codec.h"
#include "codecs/known_image_formats.h"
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

QByteArray Be16(uint32_t v) { return QByteArray(1, static_cast<char>(v >> 8)) + static_cast<char>(v & 0xFF); }
QByteArray Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
QByteArray Le16(uint32_t v) { return QByteArray(1, static_cast<char>(v & 0xFF)) + static_cast<char>(v >> 8); }
QByteArray Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char ch : bytes) {
    crc ^= static_cast<uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  const QByteArray body = QByteArray(type) + data;
  return Be32(static_cast<uint32_t>(data.size())) + body + Be32(Crc32(body));
}

QByteArray TiffEntry(uint16_t tag, uint16_t type, uint32_t value) {
  return Le16(tag) + Le16(type) + Le32(1) + (type == 3 ? Le16(value) + Le16(0) : Le32(value));
}

// A real 64 x 64 baseline JPEG whose frame is patched to claim side x side.
QByteArray ClaimingJpeg(int side) {
  TImageBuffer image(64, 64, TPixelFormat{8, false, false});
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) image.SetPixel(x, y, TPixel16{uint16_t(x * 1000), uint16_t(y * 1000), 30000, 65535});
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TJpegCodec codec;
  codec.SetQuality(90);
  codec.Encode(image, buffer);
  QByteArray bytes = buffer.data();
  const int sof = static_cast<int>(bytes.indexOf(QByteArray("\xFF\xC0", 2)));
  bytes.replace(sof + 5, 4, Be16(side) + Be16(side));
  return bytes;
}

int WriteHostileFiles(const QString& folder) {
  const int side = 32768;
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                         PngChunk("IHDR", Be32(side) + Be32(side) + QByteArray("\x10\x06\0\0\0", 5)) +
                         PngChunk("IDAT", QByteArray("\x78\x9c\x03\0", 4)) + PngChunk("IEND", QByteArray());
  const QByteArray tiff = QByteArray("II*\0", 4) + Le32(8) + Le16(12) + TiffEntry(256, 4, side) +
                          TiffEntry(257, 4, side) + TiffEntry(258, 3, 16) + TiffEntry(259, 3, 8) +
                          TiffEntry(262, 3, 2) + TiffEntry(277, 3, 4) + TiffEntry(322, 4, side) +
                          TiffEntry(323, 4, side) + TiffEntry(324, 4, 8) + TiffEntry(325, 4, 64) +
                          TiffEntry(338, 3, 2) + TiffEntry(284, 3, 1) + Le32(0);
  // EXIF orientation 6 in an APP1 segment right after the start marker.
  const QByteArray exif_tiff = QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
  const QByteArray app1 =
      QByteArray("\xFF\xE1", 2) + Be16(2 + 6 + exif_tiff.size()) + QByteArray("Exif\0\0", 6) + exif_tiff;
  QByteArray turned = ClaimingJpeg(side / 2);
  turned.insert(2, app1);
  const QByteArray jpeg = ClaimingJpeg(side);
  // Run-length BMP: one run at the bottom, then the end of the bitmap.
  const QByteArray palette = Le32(0) + Le32(0x00336699);
  const QByteArray runs = QByteArray("\xC8\x01\x00\x01", 4);
  const int offset = 14 + 40 + static_cast<int>(palette.size());
  const QByteArray bmp = QByteArray("BM") + Le32(offset + runs.size()) + Le32(0) + Le32(offset) + Le32(40) +
                         Le32(side) + Le32(side) + Le16(1) + Le16(8) + Le32(1) + Le32(runs.size()) + Le32(0) + Le32(0) +
                         Le32(2) + Le32(0) + palette + runs;
  const struct {
    const char* name;
    const QByteArray& bytes;
  } files[] = {{"claims.png", png},
               {"claims-tiled.tif", tiff},
               {"claims-turned.jpg", turned},
               {"claims.jpg", jpeg},
               {"claims-rle.bmp", bmp}};
  for (const auto& f : files) {
    QFile file(folder + QStringLiteral("/") + QLatin1String(f.name));
    if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
    std::printf("%s %lld\n", f.name, static_cast<long long>(f.bytes.size()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return ResampleOnly();
  if (argc == 3 && QByteArray(argv[1]) == "--hostile") return WriteHostileFiles(QString::fromLocal8Bit(argv[2]));
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s [SRC OUT WIDTH HEIGHT FIT LEVEL]\n", argv[0]);
    return 2;
  }
  try {
    TImageTool tool;
    tool.TargetWidth = std::atoi(argv[3]);
    tool.TargetHeight = std::atoi(argv[4]);
    tool.Fit = std::atoi(argv[5]);
    // The output format follows OUT's extension; JPEG when it names none.
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int tag = TKnownImageFormats::Instance().FindByExtension(out.section(QLatin1Char('.'), -1));
    tool.OutputFormat = out.contains(QLatin1Char('.')) && tag != imgNone ? tag : imgJPG;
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
