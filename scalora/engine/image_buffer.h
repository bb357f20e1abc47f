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
// Memory is taken as rows are written: the rows live in blocks of at most
// 64 KiB that are allocated on the first write into them, and a row never
// written reads as zeros. A decoder that fails half-way, or a file whose
// header claims far more than its data paints, therefore costs only the
// rows that really arrived. Construction refuses sizes beyond
// kMaxImagePixels or beyond the memory budget with an EImageError.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image_types.h"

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

// The most memory one image may take, in bytes: a quarter of the machine's
// physical memory unless SetImageMemoryBudget has set another amount (0 goes
// back to the quarter).
int64_t ImageMemoryBudget();
void SetImageMemoryBudget(int64_t bytes);

// While one lives on a thread, images made on that thread get only half the
// budget: a picture decoded ahead of its turn, beside the one in hand, so two
// pictures in flight never hold much more than one may alone.
class TAheadBudget {
 public:
  TAheadBudget();
  ~TAheadBudget();
  TAheadBudget(const TAheadBudget&) = delete;
  TAheadBudget& operator=(const TAheadBudget&) = delete;
};

class TImageBuffer {
 public:
  // Throws EImageError when a side is not positive or the image would need
  // more than kMaxImagePixels pixels or more bytes than the memory budget.
  // Pixels start zeroed.
  TImageBuffer(int width, int height, TPixelFormat format);
  TImageBuffer(const TImageBuffer& other);
  TImageBuffer& operator=(const TImageBuffer& other);
  TImageBuffer(TImageBuffer&&) noexcept = default;
  TImageBuffer& operator=(TImageBuffer&&) noexcept = default;
  ~TImageBuffer();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const TPixelFormat& Format() const { return format_; }
  size_t RowBytes() const { return row_bytes_; }

  // Native samples of one row: channels interleaved (grey or RGB, then alpha),
  // 16-bit samples in host byte order. The writable form allocates the
  // row's block on first use; the read-only form never allocates, and gives
  // zeros for a row not written yet.
  uint8_t* Row(int y) {
    uint8_t* block = blocks_[static_cast<size_t>(y) >> block_shift_].get();
    if (block == nullptr) block = AllocateBlock(y);
    return block + static_cast<size_t>(y & block_mask_) * row_bytes_;
  }
  const uint8_t* Row(int y) const {
    const uint8_t* block = blocks_[static_cast<size_t>(y) >> block_shift_].get();
    return block != nullptr ? block + static_cast<size_t>(y & block_mask_) * row_bytes_ : zero_row_.get();
  }

  // Allocates every row now, for writers that fill rows from several
  // threads at once.
  void AllocateAllRows();

  // Bytes of pixel rows allocated so far.
  size_t AllocatedBytes() const { return allocated_bytes_; }
  // Frees the blocks holding only rows above row y; those rows read as
  // zeros afterwards. A consumer that has finished with the top of the
  // image calls it to keep only a window of rows in memory.
  void ReleaseRowsBefore(int y);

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
  // The source's CICP colour description, carried like the profile to
  // encoders that can hold one.
  TCicp cicp;

 private:
  int width_;
  int height_;
  TPixelFormat format_;
  size_t row_bytes_;
  int block_shift_ = 0;
  int block_mask_ = 0;
  size_t allocated_bytes_ = 0;
  // Every block below this one has been freed by ReleaseRowsBefore.
  size_t released_blocks_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::unique_ptr<uint8_t[]> zero_row_;

  uint8_t* AllocateBlock(int y);
  size_t BlockBytes(size_t block) const;
  void CopyFrom(const TImageBuffer& other);
};
