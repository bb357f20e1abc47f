/*
 * Holds what the codecs share: recognising a format from its first bytes, loading a stream for
 * DecodeBytes, and refusing impossible or oversized images. The two checks report by throwing, so
 * a decoder that returns from them can go on to allocate.
 */
#include "graphic.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

#include "image_error.h"

TGraphic::~TGraphic() = default;

bool TGraphic::IsMyFormat(QIODevice& stream) const {
  const size_t needed = SignatureSize();
  const QByteArray head = stream.peek(static_cast<qint64>(needed));
  if (static_cast<size_t>(head.size()) < needed) return false;
  return IsSignature(reinterpret_cast<const uint8_t*>(head.constData()), needed);
}

std::unique_ptr<TImageBuffer> TGraphic::Decode(QIODevice& stream) {
  const QByteArray bytes = stream.readAll();
  // readAll gives no sign of a read error, only fewer bytes. Asking the file device separately
  // reports the disk error itself rather than a decoding failure caused by it.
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
  // Dividing avoids an overflowing width x height. With room for 1000 pixels, 50 x 21 is refused
  // because 50 exceeds 1000 / 21 = 47.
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
