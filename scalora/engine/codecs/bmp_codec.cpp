/*
 * Decodes a bitmap held entirely in memory and encodes one to a Qt stream. DecodeBytes has
 * ReadHeader reduce the header variants to one TBmpHeader, then reads the palette, settles the
 * pixel offset and creates the image. Run-length data goes through DecodeRle, which may leave
 * pixels unpainted, and other data through ReadRows, which fills complete rows; both turn palette
 * indices into colours through a TPixelWriter. Input that fails a check ends in EImageError rather
 * than a partial image. Encode shares little with this path: it builds the header in a vector,
 * writes it, then writes the rows from the bottom up.
 */
#include "codecs/bmp_codec.h"

#include <QFileDevice>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "image_error.h"

namespace {

// Values of the compression field, which ReadHeader takes from offset 16 of the info header.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV4HeaderSize = 108;
// 96 dots per inch.
constexpr int32_t kPixelsPerMetre = 3780;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The caller
// must have checked that the bytes exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened to unsigned 32 bits before the shift; as a plain int, a top byte of 0x80
  // or more would be shifted into the sign bit.
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

[[noreturn]] void Fail(const QString& message) { throw EImageError(message); }
[[noreturn]] void Truncated() { Fail(QStringLiteral("BMP file is truncated")); }

// Sixteen is the lowest size accepted besides the core header because ReadHeader reads the depth
// from bytes 14 and 15 of the header without a further check.
bool KnownHeaderSize(uint32_t size) {
  // Core (12), OS/2 2.x (16 to 64), Windows info (40), with masks (52, 56),
  // version 4 (108) and version 5 (124).
  return size == kCoreHeaderSize || (size >= 16 && size <= 64) || size == kV4HeaderSize || size == 124;
}

// One channel mask of a 16- or 32-bit pixel, scaled to 8 bits.
struct TChannelMask {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;

  // For the mask 0x07E0 the shift is 5, the shifted mask is 0x3F, six bits wide, and max becomes
  // 63. The 64-bit one matters for a mask that spans all 32 bits, where a 32-bit shift by 32 would
  // be undefined.
  explicit TChannelMask(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = (uint64_t{1} << std::bit_width(m >> shift)) - 1;
  }
  uint8_t Extract(uint32_t pixel) const {
    // An absent channel has max 0, so this return also keeps the division below from dividing by
    // zero.
    if (mask == 0) return 0;
    const uint64_t v = (pixel & mask) >> shift;
    // Scales with rounding to nearest: in a 5-bit channel 31 gives 255 and 16 gives (4080 + 15) /
    // 31 = 132. The product needs 64 bits when the mask is wide.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

struct TPaletteEntry {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

// Holds references only, so the image and the palette must outlive the writer.
class TPixelWriter {
 public:
  TPixelWriter(TImageBuffer& image, const std::array<TPaletteEntry, 256>& palette, bool top_down)
      : image_(image), palette_(palette), top_down_(top_down), channels_(image.Format().Channels()) {}

  // Row index as stored in the file (first stored row = 0).
  uint8_t* StoredRow(int64_t row) { return image_.Row(static_cast<int>(top_down_ ? row : image_.Height() - 1 - row)); }
  // The index is cut to 8 bits to stay inside the 256 entries. A one-channel image takes red
  // alone, which is enough because DecodeBytes makes the image grey only when all three components
  // agree in each palette entry.
  void PutIndex(uint8_t* row, int64_t x, unsigned index) const {
    const TPaletteEntry& colour = palette_[index & 0xFFu];
    uint8_t* out = row + x * channels_;
    out[0] = colour.r;
    if (channels_ >= 3) {
      out[1] = colour.g;
      out[2] = colour.b;
    }
  }

 private:
  TImageBuffer& image_;
  const std::array<TPaletteEntry, 256>& palette_;
  bool top_down_;
  int channels_;
};

// Works as a small state machine: x and row form a cursor in file order, and each byte pair is
// either a run (count, value) or, with count 0, an escape. Pixels the data skips are not written
// here.
void DecodeRle(const uint8_t* p, const uint8_t* end, bool rle8, TPixelWriter& writer, int64_t width, int64_t height) {
  int64_t x = 0;
  int64_t row = 0;
  auto put = [&](unsigned index) {
    // The cursor moves on even when the pixel falls outside the picture, so runs that are too long
    // are clipped instead of wrapping into the next row.
    if (x < width && row < height) writer.PutIndex(writer.StoredRow(row), x, index);
    ++x;
  };
  for (;;) {
    // Checked before each pair, because an end of line or a delta can move the cursor past the
    // last row; whatever follows in the data is then ignored.
    if (row >= height) return;
    if (end - p < 2) {
      // Tolerate a missing end marker once the last row is complete.
      if (row == height - 1 && x >= width) return;
      Truncated();
    }
    const unsigned count = p[0];
    const unsigned value = p[1];
    p += 2;
    if (count > 0) {
      // In RLE4 the two nibbles alternate, high one first: count 5 with value 0x12 paints 1, 2, 1,
      // 2, 1.
      for (unsigned i = 0; i < count; ++i) put(rle8 ? value : ((i & 1) != 0 ? value & 0x0F : value >> 4));
    } else if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      // End of bitmap is accepted at any point, even with rows still unpainted.
      return;
    } else if (value == 2) {
      if (end - p < 2) Truncated();
      // A delta moves the cursor right and onward in file order from where it stands; unlike an
      // end of line it does not reset x.
      x += p[0];
      row += p[1];
      p += 2;
    } else {
      // Here value is a count of literal pixels, at least 3 since 0 to 2 are escapes. Five RLE4
      // pixels take 3 bytes, and p then advances by 4; at the end of the data the padding byte may
      // be missing.
      const size_t bytes = rle8 ? value : (value + 1) / 2;
      if (static_cast<size_t>(end - p) < bytes) Truncated();
      for (unsigned i = 0; i < value; ++i) {
        put(rle8 ? p[i] : ((i & 1) != 0 ? p[i / 2] & 0x0F : p[i / 2] >> 4));
      }
      // Absolute runs are padded to a 16-bit boundary.
      p += std::min<size_t>((bytes + 1) & ~size_t{1}, static_cast<size_t>(end - p));
    }
  }
}

// What the file and info headers say.
struct TBmpHeader {
  // The defaults describe what a core header leaves unsaid: no compression, bottom-up rows and no
  // masks. The masks are in the order red, green, blue, alpha, and palette_start is an offset from
  // the start of the file.
  uint32_t pixel_offset = 0;
  int64_t width = 0;
  int64_t height = 0;
  unsigned depth = 0;
  uint32_t compression = kBiRgb;
  uint32_t colours_used = 0;
  bool top_down = false;
  size_t palette_entry_size = 4;
  size_t palette_start = 0;
  uint32_t masks[4] = {0, 0, 0, 0};

  bool Bitfields() const { return compression == kBiBitfields || compression == kBiAlphaBitfields; }
  bool Rle() const { return compression == kBiRle8 || compression == kBiRle4; }
};

// Checks the header's length before reading its fields, and rejects combinations of compression
// and depth the row decoders do not handle. The width and height are passed on as found;
// DecodeBytes hands them to CheckImageSize.
TBmpHeader ReadHeader(const uint8_t* data, size_t size) {
  // The 4 extra bytes are the header size field, which is read before the rest of the header is
  // known to exist.
  if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') Fail(QStringLiteral("Not a BMP file"));
  TBmpHeader h;
  h.pixel_offset = U32(data + 10);
  const uint32_t header_size = U32(data + kFileHeaderSize);
  if (!KnownHeaderSize(header_size)) Fail(QStringLiteral("Unsupported BMP header size (%1)").arg(header_size));
  if (kFileHeaderSize + header_size > size) Truncated();
  const uint8_t* header = data + kFileHeaderSize;
  h.palette_start = kFileHeaderSize + header_size;
  if (header_size == kCoreHeaderSize) {
    // The core header has unsigned 16-bit sides and 3-byte palette entries, and no field for
    // compression or row direction.
    h.width = U16(header + 4);
    h.height = U16(header + 6);
    h.depth = U16(header + 10);
    h.palette_entry_size = 3;
  } else {
    h.width = static_cast<int32_t>(U32(header + 4));
    // Held in 64 bits so that negating the lowest 32-bit value, -2147483648, cannot overflow.
    const int64_t stored_height = static_cast<int32_t>(U32(header + 8));
    h.top_down = stored_height < 0;
    h.height = h.top_down ? -stored_height : stored_height;
    h.depth = U16(header + 14);
    // Headers shorter than these fields keep the defaults, so bytes that belong to the palette are
    // not taken for header fields.
    if (header_size >= 20) h.compression = U32(header + 16);
    if (header_size >= 36) h.colours_used = U32(header + 32);
    // OS/2 2.x uses 3 and 4 for Huffman and RLE24, which nobody writes.
    if (header_size == 64 && (h.compression == 3 || h.compression == 4)) {
      Fail(QStringLiteral("Unsupported BMP compression (OS/2 %1)").arg(h.compression));
    }
    if (h.Bitfields()) {
      // From 52 bytes on the masks are part of the header, and alpha joins them at 56 bytes; a
      // shorter header leaves the alpha mask at 0.
      if (header_size >= 52) {
        for (int i = 0; i < 3; ++i) h.masks[i] = U32(header + 40 + 4 * i);
        if (header_size >= 56) h.masks[3] = U32(header + 52);
      } else {
        // Masks stored after a plain info header.
        const size_t count = h.compression == kBiAlphaBitfields ? 4 : 3;
        if (h.palette_start + 4 * count > size) Truncated();
        for (size_t i = 0; i < count; ++i) h.masks[i] = U32(data + h.palette_start + 4 * i);
        // The palette offset moves past the masks, which also corrects the pixel offset
        // DecodeBytes derives when the file gives none.
        h.palette_start += 4 * count;
      }
    }
  }
  bool supported = false;
  switch (h.compression) {
    case kBiRgb:
      supported = h.depth == 1 || h.depth == 4 || h.depth == 8 || h.depth == 16 || h.depth == 24 || h.depth == 32;
      break;
    case kBiRle8: supported = h.depth == 8; break;
    case kBiRle4: supported = h.depth == 4; break;
    case kBiBitfields:
    case kBiAlphaBitfields: supported = h.depth == 16 || h.depth == 32; break;
    default: Fail(QStringLiteral("Unsupported BMP compression (%1)").arg(h.compression));
  }
  if (!supported) Fail(QStringLiteral("Unsupported BMP bit depth (%1)").arg(h.depth));
  if (!h.Bitfields()) {
    if (h.depth == 16) {
      // Without bit fields a 16-bit pixel holds 5 bits per channel. The alpha mask stays 0 here,
      // so the top bit, or the fourth byte of a 32-bit pixel, is ignored.
      h.masks[0] = 0x7C00;
      h.masks[1] = 0x03E0;
      h.masks[2] = 0x001F;
    } else if (h.depth == 32) {
      h.masks[0] = 0x00FF0000;
      h.masks[1] = 0x0000FF00;
      h.masks[2] = 0x000000FF;
    }
  }
  return h;
}

// The colour table of a picture of at most 8 bits per pixel; `size` gets
// the entries found, `grey` whether they are all grey.
std::array<TPaletteEntry, 256> ReadPalette(const uint8_t* data, size_t file_size, const TBmpHeader& h, size_t& size,
                                           bool& grey) {
  std::array<TPaletteEntry, 256> palette{};
  size = 0;
  grey = false;
  if (h.depth > 8) return palette;
  // A count of 0 means a full table, such as 16 entries at 4 bits; larger counts are cut to what
  // the depth can address.
  size = h.colours_used != 0 ? std::min<size_t>(h.colours_used, size_t{1} << h.depth) : size_t{1} << h.depth;
  // Never read the palette past the pixels or the end of the file.
  const size_t limit = h.pixel_offset > h.palette_start && h.pixel_offset <= file_size ? h.pixel_offset : file_size;
  // With the palette at offset 54, pixels at 102 and 4-byte entries, only 12 entries are read,
  // however many the header claims. A palette start at or past the limit gives none.
  size = std::min(size, limit > h.palette_start ? (limit - h.palette_start) / h.palette_entry_size : 0);
  grey = size > 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t* entry = data + h.palette_start + i * h.palette_entry_size;
    // Entries are stored blue, green, red; a fourth byte, if there is one, is ignored.
    palette[i] = {entry[2], entry[1], entry[0]};
    grey = grey && entry[0] == entry[1] && entry[1] == entry[2];
  }
  return palette;
}

// Uncompressed and bit-field rows. The whole file is in memory, so the rows
// are produced top to bottom whichever way the file stores them.
void ReadRows(const uint8_t* pixels, uint64_t stride, const TBmpHeader& h, TPixelWriter& writer, TImageBuffer& image,
              const TGraphic& codec) {
  const TChannelMask red(h.masks[0]);
  const TChannelMask green(h.masks[1]);
  const TChannelMask blue(h.masks[2]);
  const TChannelMask alpha_mask(h.masks[3]);
  const bool alpha = image.Format().alpha;
  const int channels = image.Format().Channels();
  const int64_t width = h.width;
  const unsigned depth = h.depth;
  for (int64_t y = 0; y < h.height; ++y) {
    const int64_t row = h.top_down ? y : h.height - 1 - y;
    // Row 0 of the image is the last stored row in a bottom-up file, so in starts at the far end
    // of the data and moves back one stride per row.
    const uint8_t* in = pixels + static_cast<uint64_t>(row) * stride;
    uint8_t* out = image.Row(static_cast<int>(y));
    switch (depth) {
      case 1:
      case 4:
      case 8: {
        const unsigned per_byte = 8 / depth;
        const unsigned max_index = (1u << depth) - 1;
        for (int64_t x = 0; x < width; ++x) {
          // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by
          // 0; at 1 bit x = 0 shifts by 7.
          const unsigned shift = 8 - depth * (static_cast<unsigned>(x % per_byte) + 1);
          const unsigned index = (in[x / per_byte] >> shift) & max_index;
          // Entries beyond a short palette stay black.
          writer.PutIndex(out, x, index);
        }
        break;
      }
      // The fixed step of 3 output bytes holds because 24-bit files pass ReadHeader only
      // uncompressed, with no alpha mask, so the image is RGB.
      case 24:
        for (int64_t x = 0; x < width; ++x, in += 3, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
        break;
      default:
        for (int64_t x = 0; x < width; ++x, out += channels) {
          const uint32_t pixel = depth == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
          out[0] = red.Extract(pixel);
          out[1] = green.Extract(pixel);
          out[2] = blue.Extract(pixel);
          if (alpha) out[3] = alpha_mask.Extract(pixel);
        }
        break;
    }
    // Progress goes out every 16 rows and once more at the end, so a height that is not a multiple
    // of 16 still reports its last rows.
    if ((y + 1) % 16 == 0 || y + 1 == h.height) codec.AnnounceRows(image, static_cast<int>(y + 1));
  }
}

// Why a write failed. A file that took part of a block before the disk
// filled up is reported without a reason ("Unknown error"); writing what
// is left of the block once more makes the system name it ("No space left
// on device"), as the other formats' messages do.
QString WriteFailure(QIODevice& stream) {
  if (auto* file = qobject_cast<QFileDevice*>(&stream)) file->flush();
  return stream.errorString();
}

}  // namespace

bool TBmpCodec::IsSignature(const uint8_t* head, size_t) const {
  // Reads up to head[17], which is why SignatureSize asks for 18 bytes.
  return head[0] == 'B' && head[1] == 'M' && KnownHeaderSize(U32(head + kFileHeaderSize));
}

std::unique_ptr<TImageBuffer> TBmpCodec::DecodeBytes(const uint8_t* data, size_t size) {
  const TBmpHeader h = ReadHeader(data, size);
  // Alpha depends on the mask alone, so a plain 32-bit file without one decodes to RGB.
  const bool alpha = h.depth >= 16 && h.masks[3] != 0;
  CheckImageSize(h.width, h.height, h.depth <= 8 ? 1 : (alpha ? 4 : 3));

  size_t palette_size = 0;
  bool grey = false;
  const std::array<TPaletteEntry, 256> palette = ReadPalette(data, size, h, palette_size, grey);

  // A pixel offset of 0 is taken as not given, and the pixels are then expected right after the
  // palette entries found.
  const size_t offset = h.pixel_offset != 0 ? h.pixel_offset : h.palette_start + palette_size * h.palette_entry_size;
  if (offset >= size) Truncated();
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes. Two such rows need at least 16 + 15 = 31 bytes below.
  const uint64_t stride = ((static_cast<uint64_t>(h.width) * h.depth + 31) / 32) * 4;
  if (!h.Rle()) {
    // The last row may lack its padding; everything before it must be there.
    const uint64_t needed =
        stride * static_cast<uint64_t>(h.height - 1) + (static_cast<uint64_t>(h.width) * h.depth + 7) / 8;
    // Checked once here because ReadRows does no bounds checks of its own; DecodeRle checks as it
    // goes, since its length cannot be known beforehand.
    if (needed > size - offset) Truncated();
  }

  auto image = std::make_unique<TImageBuffer>(static_cast<int>(h.width), static_cast<int>(h.height),
                                              TPixelFormat{8, h.depth <= 8 && grey, alpha});
  TPixelWriter writer(*image, palette, h.top_down);
  if (h.Rle()) {
    // Runs paint the rows in file order, usually bottom up; only the rows
    // they reach are ever allocated.
    DecodeRle(data + offset, data + size, h.compression == kBiRle8, writer, h.width, h.height);
  } else {
    ReadRows(data + offset, stride, h, writer, *image, *this);
  }
  return image;
}

void TBmpCodec::Encode(const TImageBuffer& image, QIODevice& stream) {
  const TPixelFormat& format = image.Format();
  const bool alpha = format.alpha;
  const uint32_t header_size = alpha ? kV4HeaderSize : kInfoHeaderSize;
  const uint64_t width = static_cast<uint64_t>(image.Width());
  const uint64_t height = static_cast<uint64_t>(image.Height());
  // Five RGB pixels take 15 bytes, rounded up to 16; 32-bit rows are already multiples of 4.
  const uint64_t stride = alpha ? width * 4 : (width * 3 + 3) & ~uint64_t{3};
  const uint64_t pixel_bytes = stride * height;
  const uint64_t file_size = kFileHeaderSize + header_size + pixel_bytes;
  // The file size field has 32 bits, so the sum is made in 64 bits and tested before it is
  // narrowed.
  if (file_size > 0xFFFFFFFFu) {
    throw EImageError(QStringLiteral("Image too large for BMP (%1 x %2)").arg(width).arg(height));
  }

  std::vector<uint8_t> header(kFileHeaderSize + header_size, 0);
  auto put16 = [&header](size_t at, uint32_t v) {
    header[at] = static_cast<uint8_t>(v);
    header[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&header](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  header[0] = 'B';
  header[1] = 'M';
  put32(2, static_cast<uint32_t>(file_size));
  put32(10, kFileHeaderSize + header_size);
  const size_t h = kFileHeaderSize;
  put32(h + 0, header_size);
  put32(h + 4, static_cast<uint32_t>(width));
  put32(h + 8, static_cast<uint32_t>(height));  // positive: bottom-up
  put16(h + 12, 1);
  put16(h + 14, alpha ? 32 : 24);
  put32(h + 16, alpha ? kBiBitfields : kBiRgb);
  put32(h + 20, static_cast<uint32_t>(pixel_bytes));
  put32(h + 24, kPixelsPerMetre);
  put32(h + 28, kPixelsPerMetre);
  if (alpha) {
    // Version 4 header: the masks say where alpha is, so readers keep it.
    put32(h + 40, 0x00FF0000);
    put32(h + 44, 0x0000FF00);
    put32(h + 48, 0x000000FF);
    put32(h + 52, 0xFF000000);
    put32(h + 56, 0x73524742);  // LCS_sRGB
  }
  auto write = [&stream](const uint8_t* bytes, size_t count) {
    // A short write counts as a failure too, not just a negative result.
    if (stream.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(count)) != static_cast<qint64>(count)) {
      throw EImageError(QStringLiteral("Cannot write BMP data: %1").arg(WriteFailure(stream)));
    }
  };
  write(header.data(), header.size());

  // Zeroed once; the loops never touch the padding at the end, so it stays zero in each row
  // written.
  std::vector<uint8_t> line(stride, 0);
  const int channels = format.Channels();
  for (int y = image.Height() - 1; y >= 0; --y) {
    uint8_t* out = line.data();
    if (format.bit_depth == 8) {
      const uint8_t* in = image.Row(y);
      for (uint64_t x = 0; x < width; ++x, in += channels) {
        // Channels go out as blue, green, red. Alpha is the last channel of the source, so
        // channels - 1 finds it in grey and colour images alike.
        out[0] = format.grey ? in[0] : in[2];
        out[1] = format.grey ? in[0] : in[1];
        out[2] = in[0];
        if (alpha) out[3] = in[channels - 1];
        out += alpha ? 4 : 3;
      }
    } else {
      const auto* in = reinterpret_cast<const uint16_t*>(image.Row(y));
      // Rounds 16 bits to 8, the inverse of multiplying by 257: 128 gives 0, 129 gives 1 and 65535
      // gives 255.
      auto narrow = [](uint16_t v) { return static_cast<uint8_t>((uint32_t{v} + 128) / 257); };
      for (uint64_t x = 0; x < width; ++x, in += channels) {
        out[0] = narrow(format.grey ? in[0] : in[2]);
        out[1] = narrow(format.grey ? in[0] : in[1]);
        out[2] = narrow(in[0]);
        if (alpha) out[3] = narrow(in[channels - 1]);
        out += alpha ? 4 : 3;
      }
    }
    write(line.data(), line.size());
  }
}
