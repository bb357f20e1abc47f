/*
 * Keeps an image's rows in blocks allocated on demand and converts them to and from 16-bit RGBA.
 * The constructor fixes the format, row size and block layout by which later calls find a row.
 * Pixel and TPixel16 calls end in ReadRowRGBA16 and WriteRowRGBA16, which choose the sample type
 * by bit depth; Widen and Store then choose the loop for the channel layout. The memory limit is
 * shared by the whole process, except for a per-thread counter that halves it.
 */
#include "image_buffer.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <unistd.h>

#include "image_error.h"

namespace {

// The loops are instantiated per pixel format so that the format tests sit
// outside them and the compiler sees a fixed channel layout.
template <typename Sample, bool kGrey, bool kAlpha>
void WidenAs(const Sample* src, uint16_t* out, int count) {
  // 257 is 65535 / 255, so both ends of the 8-bit range land on the ends of the 16-bit one: 0
  // stays 0, 128 becomes 32896 and 255 becomes 65535.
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
  // Adding 128 before the division rounds to the nearest value: 128 gives 256 / 257 = 0, 129 gives
  // 257 / 257 = 1. A widened 8-bit sample comes back unchanged.
  auto put = [](uint32_t v) { return static_cast<Sample>(kEight ? (v + 128) / 257 : v); };
  for (int i = 0; i < count; ++i, dst += kChannels, in += 4) {
    if constexpr (kGrey) {
      // The weights add up to 65536, so equal channels return their own value. The largest sum,
      // 65535 x 65536 + 32768 = 4294934528, still fits in 32 unsigned bits.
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

// Rows are grouped into blocks of up to this many bytes (a single row when
// it is larger), so that a thin image does not cost one allocation per row
// and a wide one never allocates much more than the rows written.
constexpr size_t kBlockBytes = size_t{64} << 10;

// Zero means that no override is set and the default applies.
std::atomic<int64_t> budget_override{0};
thread_local int ahead_depth = 0;

int64_t DefaultBudget() {
  static const int64_t budget = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    // When the system does not tell its memory size, the budget is a fixed 1 GiB.
    if (pages <= 0 || page_size <= 0) return int64_t{1} << 30;
    return static_cast<int64_t>(pages) * page_size / 4;
  }();
  return budget;
}

}  // namespace

int64_t ImageMemoryBudget() {
  const int64_t set = budget_override.load(std::memory_order_relaxed);
  const int64_t budget = set > 0 ? set : DefaultBudget();
  // The budget is halved once, however many TAheadBudget objects are nested on this thread.
  return ahead_depth > 0 ? budget / 2 : budget;
}

// The counter is thread-local, so the object must be destroyed on the thread that made it.
TAheadBudget::TAheadBudget() { ++ahead_depth; }

TAheadBudget::~TAheadBudget() { --ahead_depth; }

void SetImageMemoryBudget(int64_t bytes) {
  budget_override.store(std::max<int64_t>(0, bytes), std::memory_order_relaxed);
}

TImageBuffer::TImageBuffer(int width, int height, TPixelFormat format)
    : width_(width), height_(height), format_(format), row_bytes_(0) {
  if (width <= 0 || height <= 0) {
    throw EImageError(QStringLiteral("Invalid image size (%1 x %2)").arg(width).arg(height));
  }
  // Any depth other than 16 becomes 8 before BytesPerPixel is used, so the row size matches the
  // two sample types the accessors know.
  if (format_.bit_depth != 16) format_.bit_depth = 8;
  row_bytes_ = static_cast<size_t>(width) * format_.BytesPerPixel();
  // The products are taken in 64 bits, since width times height can overflow an int.
  if (static_cast<int64_t>(width) * height > kMaxImagePixels ||
      static_cast<int64_t>(row_bytes_) * height > ImageMemoryBudget()) {
    throw EImageError(QStringLiteral("Image too large (%1 x %2)").arg(width).arg(height));
  }
  while (block_shift_ < 30 && (row_bytes_ << (block_shift_ + 1)) <= kBlockBytes) ++block_shift_;
  // At 12000 bytes a row, four rows (48000 bytes) fit in a block and eight do not, so the shift is
  // 2 and the mask 3. Row 6 is then row 2 of block 1.
  block_mask_ = (1 << block_shift_) - 1;
  blocks_.resize(((static_cast<size_t>(height) - 1) >> block_shift_) + 1);
  zero_row_ = std::make_unique<uint8_t[]>(row_bytes_);
}

TImageBuffer::TImageBuffer(const TImageBuffer& other)
    : icc_profile(other.icc_profile),
      cicp(other.cicp),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      row_bytes_(other.row_bytes_),
      block_shift_(other.block_shift_),
      block_mask_(other.block_mask_) {
  CopyFrom(other);
}

TImageBuffer& TImageBuffer::operator=(const TImageBuffer& other) {
  if (this == &other) return *this;
  // The copy is finished before anything is moved in, so a failed allocation leaves this image as
  // it was.
  TImageBuffer copy(other);
  *this = std::move(copy);
  return *this;
}

TImageBuffer::~TImageBuffer() = default;

void TImageBuffer::CopyFrom(const TImageBuffer& other) {
  blocks_.resize(other.blocks_.size());
  zero_row_ = std::make_unique<uint8_t[]>(row_bytes_);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    // Blocks never written stay null in the copy, which therefore takes no more pixel memory than
    // its source.
    if (!other.blocks_[b]) continue;
    const size_t bytes = BlockBytes(b);
    blocks_[b] = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    std::memcpy(blocks_[b].get(), other.blocks_[b].get(), bytes);
    allocated_bytes_ += bytes;
  }
}

size_t TImageBuffer::BlockBytes(size_t block) const {
  const size_t first = block << block_shift_;
  // The last block may be shorter: with 10 rows and 4 to a block, block 2 holds only rows 8 and 9.
  const size_t rows = std::min<size_t>(size_t{1} << block_shift_, static_cast<size_t>(height_) - first);
  return rows * row_bytes_;
}

uint8_t* TImageBuffer::AllocateBlock(int y) {
  const size_t block = static_cast<size_t>(y) >> block_shift_;
  const size_t bytes = BlockBytes(block);
  // The block comes zeroed, so its other rows, and the pixels a partial write leaves out, still
  // read as zeros.
  blocks_[block] = std::make_unique<uint8_t[]>(bytes);
  allocated_bytes_ += bytes;
  return blocks_[block].get();
}

void TImageBuffer::AllocateAllRows() {
  for (size_t b = 0; b < blocks_.size(); ++b) {
    // Once no block is null, the writable Row no longer changes blocks_ or allocated_bytes_,
    // neither of which is locked. Threads must still keep to different rows.
    if (!blocks_[b]) AllocateBlock(static_cast<int>(b << block_shift_));
  }
}

void TImageBuffer::ReleaseRowsBefore(int y) {
  // Rounding down keeps the block that holds row y: with 4 rows to a block, y = 10 frees rows 0 to
  // 7 and leaves 8 and 9. A negative y frees nothing.
  const size_t end = std::min(static_cast<size_t>(std::max(0, y)) >> block_shift_, blocks_.size());
  // Blocks below released_blocks_ are gone already: a reader that releases
  // as it goes costs one visit per block, not one per block and call.
  for (size_t b = std::min(released_blocks_, end); b < end; ++b) {
    if (!blocks_[b]) continue;
    allocated_bytes_ -= BlockBytes(b);
    blocks_[b].reset();
  }
  released_blocks_ = std::max(released_blocks_, end);
}

void TImageBuffer::ReadRowRGBA16(int y, uint16_t* out, int x0, int count) const {
  // A negative count means up to the end of the row. Other ranges are not checked, so x0 + count
  // must stay within the width.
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
    // This Row is the writable overload, so even storing zeros allocates the block.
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
