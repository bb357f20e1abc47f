// TImageBuffer: one decoded image in the pixel format its decoder reported
// (8 or 16 bits per channel, grey or colour, with or without alpha), so an
// 8-bit photo costs 3 bytes per pixel in memory rather than 8. Everything
// that computes on pixels sees them as 16-bit RGBA (TPixel16) through the row
// accessors:
//   - reading an 8-bit channel gives value x 257; storing a 16-bit value into
//     an 8-bit channel stores (v + 128) / 257, the nearest 8-bit value;
//   - a format without alpha reads alpha 65535 and drops alpha on write;
//   - a grey format reads r = g = b = grey and stores colour as its luma
//     ((19595 r + 38470 g + 7471 b + 32768) >> 16), which is exact for grey.
// Construction refuses sizes beyond kMaxImagePixels with an EImageError, so
// a hostile header cannot make the engine allocate without bound.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TPixel16 {
  uint16_t r;
  uint16_t g;
  uint16_t b;
  uint16_t a;
  friend bool operator==(const TPixel16&, const TPixel16&) = default;
};
static_assert(sizeof(TPixel16) == 4 * sizeof(uint16_t), "TPixel16 is read as four packed channels");

struct TPixelFormat {
  int bit_depth = 8;  // 8 or 16
  bool grey = false;
  bool alpha = false;

  int Channels() const { return (grey ? 1 : 3) + (alpha ? 1 : 0); }
  int BytesPerPixel() const { return Channels() * (bit_depth / 8); }
  friend bool operator==(const TPixelFormat&, const TPixelFormat&) = default;
};

inline constexpr int64_t kMaxImagePixels = int64_t{1} << 30;

class TImageBuffer {
 public:
  // Throws EImageError when a side is not positive or the image would need
  // more than kMaxImagePixels pixels. Pixels start zeroed.
  TImageBuffer(int width, int height, TPixelFormat format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const TPixelFormat& Format() const { return format_; }
  size_t RowBytes() const { return row_bytes_; }

  // Native samples of one row: channels interleaved (grey or RGB, then alpha),
  // 16-bit samples in host byte order.
  uint8_t* Row(int y) { return data_.data() + static_cast<size_t>(y) * row_bytes_; }
  const uint8_t* Row(int y) const { return data_.data() + static_cast<size_t>(y) * row_bytes_; }

  // Widens `count` pixels of row y starting at column x0 into `out`.
  void ReadRow16(int y, TPixel16* out, int x0 = 0, int count = -1) const;
  // Stores `count` pixels into row y starting at column x0.
  void WriteRow16(int y, const TPixel16* in, int x0 = 0, int count = -1);
  // The same two with the channels as a flat array, four per pixel in the
  // order red, green, blue, alpha: the form the resampler's loops work on.
  void ReadRowRGBA16(int y, uint16_t* out, int x0 = 0, int count = -1) const;
  void WriteRowRGBA16(int y, const uint16_t* in, int x0 = 0, int count = -1);

  TPixel16 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const TPixel16& pixel);

  // The embedded ICC colour profile of the source, carried unchanged to
  // encoders that can hold one. Empty when there is none.
  QByteArray icc_profile;

 private:
  int width_;
  int height_;
  TPixelFormat format_;
  size_t row_bytes_;
  std::vector<uint8_t> data_;
};
