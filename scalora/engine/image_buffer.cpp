#include "image_buffer.h"

#include <QString>
#include <cstring>

#include "image_error.h"

namespace {

// The loops are instantiated per pixel format so that the format tests sit
// outside them and the compiler sees a fixed channel layout.
template <typename Sample, bool kGrey, bool kAlpha>
void WidenAs(const Sample* src, uint16_t* out, int count) {
  constexpr uint32_t kScale = sizeof(Sample) == 1 ? 257 : 1;
  constexpr int kChannels = (kGrey ? 1 : 3) + (kAlpha ? 1 : 0);
  for (int i = 0; i < count; ++i, src += kChannels, out += 4) {
    if constexpr (kGrey) {
      out[0] = out[1] = out[2] = static_cast<uint16_t>(src[0] * kScale);
    } else {
      out[0] = static_cast<uint16_t>(src[0] * kScale);
      out[1] = static_cast<uint16_t>(src[1] * kScale);
      out[2] = static_cast<uint16_t>(src[2] * kScale);
    }
    out[3] = kAlpha ? static_cast<uint16_t>(src[kChannels - 1] * kScale) : 65535;
  }
}

template <typename Sample, bool kGrey, bool kAlpha>
void StoreAs(const uint16_t* in, Sample* dst, int count) {
  constexpr bool kEight = sizeof(Sample) == 1;
  constexpr int kChannels = (kGrey ? 1 : 3) + (kAlpha ? 1 : 0);
  auto put = [](uint32_t v) { return static_cast<Sample>(kEight ? (v + 128) / 257 : v); };
  for (int i = 0; i < count; ++i, dst += kChannels, in += 4) {
    if constexpr (kGrey) {
      dst[0] = put((19595u * in[0] + 38470u * in[1] + 7471u * in[2] + 32768u) >> 16);
    } else {
      dst[0] = put(in[0]);
      dst[1] = put(in[1]);
      dst[2] = put(in[2]);
    }
    if constexpr (kAlpha) dst[kChannels - 1] = put(in[3]);
  }
}

template <typename Sample>
void Widen(const Sample* src, uint16_t* out, int count, const TPixelFormat& format) {
  if (format.grey) {
    format.alpha ? WidenAs<Sample, true, true>(src, out, count) : WidenAs<Sample, true, false>(src, out, count);
  } else {
    format.alpha ? WidenAs<Sample, false, true>(src, out, count) : WidenAs<Sample, false, false>(src, out, count);
  }
}

template <typename Sample>
void Store(const uint16_t* in, Sample* dst, int count, const TPixelFormat& format) {
  if (format.grey) {
    format.alpha ? StoreAs<Sample, true, true>(in, dst, count) : StoreAs<Sample, true, false>(in, dst, count);
  } else {
    format.alpha ? StoreAs<Sample, false, true>(in, dst, count) : StoreAs<Sample, false, false>(in, dst, count);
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

void TImageBuffer::ReadRowRGBA16(int y, uint16_t* out, int x0, int count) const {
  if (count < 0) count = width_ - x0;
  const size_t offset = static_cast<size_t>(x0) * format_.BytesPerPixel();
  if (format_.bit_depth == 16) {
    Widen(reinterpret_cast<const uint16_t*>(Row(y) + offset), out, count, format_);
  } else {
    Widen(Row(y) + offset, out, count, format_);
  }
}

void TImageBuffer::WriteRowRGBA16(int y, const uint16_t* in, int x0, int count) {
  if (count < 0) count = width_ - x0;
  const size_t offset = static_cast<size_t>(x0) * format_.BytesPerPixel();
  if (format_.bit_depth == 16) {
    Store(in, reinterpret_cast<uint16_t*>(Row(y) + offset), count, format_);
  } else {
    Store(in, Row(y) + offset, count, format_);
  }
}

void TImageBuffer::ReadRow16(int y, TPixel16* out, int x0, int count) const {
  ReadRowRGBA16(y, reinterpret_cast<uint16_t*>(out), x0, count);
}

void TImageBuffer::WriteRow16(int y, const TPixel16* in, int x0, int count) {
  WriteRowRGBA16(y, reinterpret_cast<const uint16_t*>(in), x0, count);
}

TPixel16 TImageBuffer::GetPixel(int x, int y) const {
  TPixel16 p;
  ReadRow16(y, &p, x, 1);
  return p;
}

void TImageBuffer::SetPixel(int x, int y, const TPixel16& pixel) { WriteRow16(y, &pixel, x, 1); }
