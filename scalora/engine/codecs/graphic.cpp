/*
 * Supplies the work the codecs have in common, from recognising a stream to moving finished rows.
 * Recognition peeks at the head and leaves the verdict to the codec's IsSignature, while decoding
 * reads the rest of the stream and hands it to DecodeBytes. The two checks throw before a decoder
 * commits memory to a size its header merely claims. The row helpers are free functions that copy
 * between a library's interleaved layout and TImageBuffer.
 */
#include "codecs/graphic.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

#include "image_error.h"

TGraphic::~TGraphic() = default;

bool TGraphic::IsMyFormat(QIODevice& stream) const {
  const size_t needed = SignatureSize();
  const QByteArray head = stream.peek(static_cast<qint64>(needed));
  if (static_cast<size_t>(head.size()) < needed) return false;
  return IsSignature(reinterpret_cast<const uint8_t*>(head.constData()), needed);
}

std::unique_ptr<TImageBuffer> TGraphic::DecodeStream(QIODevice& stream) {
  const QByteArray bytes = stream.readAll();
  // readAll returns whatever it got and reports no failure, so a read error would otherwise look
  // like a short file. Only file devices have this error state.
  if (const auto* file = qobject_cast<const QFileDevice*>(&stream);
      file != nullptr && file->error() != QFileDevice::NoError) {
    throw EImageError(file->errorString());
  }
  return DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

void TGraphic::CheckImageSize(int64_t width, int64_t height, int bytesPerPixel) const {
  if (width <= 0 || height <= 0) {
    throw EImageError(QStringLiteral("Invalid image size (%1 x %2)").arg(width).arg(height));
  }
  const int64_t budget_pixels = ImageMemoryBudget() / std::max(1, bytesPerPixel);
  // Dividing the limits avoids a width * height product that could overflow; height is known to be
  // positive here. With a limit of 100 pixels and height 30, 100 / 30 = 3, so width 3 passes and
  // width 4 is refused.
  if (width > max_pixels_ / height || width > budget_pixels / height) {
    QString message = QStringLiteral("Image too large (%1 x %2)").arg(width).arg(height);
    if (!source_name_.isEmpty()) message += QStringLiteral(": ") + source_name_;
    throw EImageError(message);
  }
}

void TGraphic::CheckDataCanHold(int64_t width, int64_t height, uint64_t needed, uint64_t available) const {
  if (needed <= available) return;
  QString message = QStringLiteral("Image data too short for its size (%1 x %2)").arg(width).arg(height);
  if (!source_name_.isEmpty()) message += QStringLiteral(": ") + source_name_;
  throw EImageError(message);
}

void ImportInterleavedRows(const uint8_t* pixels, size_t stride, TImageBuffer& image) {
  for (int y = 0; y < image.Height(); ++y) {
    std::memcpy(image.Row(y), pixels + static_cast<size_t>(y) * stride, image.RowBytes());
  }
}

void ExportInterleavedRows(const TImageBuffer& image, const TInterleavedRows& rows) {
  std::vector<uint16_t> line(static_cast<size_t>(image.Width()) * 4);
  const int channels = rows.alpha ? 4 : 3;
  for (int y = 0; y < image.Height(); ++y) {
    image.ReadRowRGBA16(y, line.data());
    uint8_t* out = rows.pixels + static_cast<size_t>(y) * rows.stride;
    for (int x = 0; x < image.Width(); ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint16_t v = line[static_cast<size_t>(x) * 4 + static_cast<size_t>(c)];
        const size_t at = static_cast<size_t>(x) * static_cast<size_t>(channels) + static_cast<size_t>(c);
        if (rows.depth == 16) {
          // The row is addressed in bytes and may not be aligned for uint16_t, so the sample is
          // copied bytewise.
          std::memcpy(out + at * 2, &v, 2);
        } else {
          // 65535 is 255 * 257, so this rounds to the nearest 8-bit value: 128 gives 0, 129 gives
          // 1 and 65535 gives 255.
          out[at] = static_cast<uint8_t>((v + 128u) / 257u);
        }
      }
    }
  }
}
