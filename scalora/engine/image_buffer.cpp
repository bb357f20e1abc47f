#include "image_buffer.h"

#include <QString>
#include <cstring>

#include "image_error.h"

namespace {

inline uint16_t Narrow8(uint16_t v) { return static_cast<uint16_t>((static_cast<uint32_t>(v) + 128) / 257); }

inline uint16_t Luma(const TPixel16& p) {
  return static_cast<uint16_t>((19595u * p.r + 38470u * p.g + 7471u * p.b + 32768u) >> 16);
}

template <typename Sample>
void Widen(const Sample* src, TPixel16* out, int count, const TPixelFormat& format) {
  constexpr uint32_t kScale = sizeof(Sample) == 1 ? 257 : 1;
  const int channels = format.Channels();
  for (int i = 0; i < count; ++i, src += channels) {
    TPixel16& p = out[i];
    if (format.grey) {
      p.r = p.g = p.b = static_cast<uint16_t>(src[0] * kScale);
      p.a = format.alpha ? static_cast<uint16_t>(src[1] * kScale) : 65535;
    } else {
      p.r = static_cast<uint16_t>(src[0] * kScale);
      p.g = static_cast<uint16_t>(src[1] * kScale);
      p.b = static_cast<uint16_t>(src[2] * kScale);
      p.a = format.alpha ? static_cast<uint16_t>(src[3] * kScale) : 65535;
    }
  }
}

template <typename Sample>
void Store(const TPixel16* in, Sample* dst, int count, const TPixelFormat& format) {
  constexpr bool kEight = sizeof(Sample) == 1;
  auto put = [](uint16_t v) { return static_cast<Sample>(kEight ? Narrow8(v) : v); };
  const int channels = format.Channels();
  for (int i = 0; i < count; ++i, dst += channels) {
    const TPixel16& p = in[i];
    if (format.grey) {
      dst[0] = put(Luma(p));
      if (format.alpha) dst[1] = put(p.a);
    } else {
      dst[0] = put(p.r);
      dst[1] = put(p.g);
      dst[2] = put(p.b);
      if (format.alpha) dst[3] = put(p.a);
    }
  }
}

}  // namespace

TImageBuffer::TImageBuffer(int width, int height, TPixelFormat format)
    : width_(width), height_(height), format_(format), row_bytes_(0) {
  if (width <= 0 || height <= 0) {
    throw EImageError(QStringLiteral("Invalid image size (%1 x %2)").arg(width).arg(height));
  }
  if (static_cast<int64_t>(width) * height > kMaxImagePixels) {
    throw EImageError(QStringLiteral("Image too large (%1 x %2)").arg(width).arg(height));
  }
  if (format_.bit_depth != 16) format_.bit_depth = 8;
  row_bytes_ = static_cast<size_t>(width) * format_.BytesPerPixel();
  data_.assign(row_bytes_ * static_cast<size_t>(height), 0);
}

void TImageBuffer::ReadRow16(int y, TPixel16* out, int x0, int count) const {
  if (count < 0) count = width_ - x0;
  const size_t offset = static_cast<size_t>(x0) * format_.BytesPerPixel();
  if (format_.bit_depth == 16) {
    Widen(reinterpret_cast<const uint16_t*>(Row(y) + offset), out, count, format_);
  } else {
    Widen(Row(y) + offset, out, count, format_);
  }
}

void TImageBuffer::WriteRow16(int y, const TPixel16* in, int x0, int count) {
  if (count < 0) count = width_ - x0;
  const size_t offset = static_cast<size_t>(x0) * format_.BytesPerPixel();
  if (format_.bit_depth == 16) {
    Store(in, reinterpret_cast<uint16_t*>(Row(y) + offset), count, format_);
  } else {
    Store(in, Row(y) + offset, count, format_);
  }
}

TPixel16 TImageBuffer::GetPixel(int x, int y) const {
  TPixel16 p;
  ReadRow16(y, &p, x, 1);
  return p;
}

void TImageBuffer::SetPixel(int x, int y, const TPixel16& pixel) { WriteRow16(y, &pixel, x, 1); }
