#include "codecs/png_codec.h"

#include <QIODevice>
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "image_error.h"
#include "codecs/image_orientation.h"

namespace {

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// Everything the setjmp frame touches lives here, in the caller's frame, so
// a longjmp never skips a destructor and never leaves a local clobbered.
struct TPngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool writing = false;
  char message[256] = {};
  // Reading: the whole file in memory, or a file read in pieces
  // (`source`, of which `size` bytes are left at the start).
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  QIODevice* source = nullptr;
  // Writing.
  QIODevice* stream = nullptr;
  std::unique_ptr<TImageBuffer> image;
  std::vector<png_bytep> rows;
  QByteArray icc;
  int orientation = 1;

  TPngState() = default;
  TPngState(const TPngState&) = delete;
  TPngState& operator=(const TPngState&) = delete;
  ~TPngState() {
    if (writing) {
      png_destroy_write_struct(&png, &info);
    } else {
      png_destroy_read_struct(&png, &info, nullptr);
    }
  }
};

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  auto* s = static_cast<TPngState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message != nullptr ? message : "PNG error");
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* s = static_cast<TPngState*>(png_get_io_ptr(png));
  if (s->source != nullptr) {
    qint64 got = 0;
    try {
      got = s->source->read(reinterpret_cast<char*>(out), static_cast<qint64>(count));
    } catch (...) {
      got = -1;
    }
    if (got != static_cast<qint64>(count)) png_error(png, "PNG file is truncated");
    return;
  }
  if (count > s->size - s->pos) png_error(png, "PNG file is truncated");
  std::memcpy(out, s->data + s->pos, count);
  s->pos += count;
}

void PngWrite(png_structp png, png_bytep data, size_t count) {
  auto* s = static_cast<TPngState*>(png_get_io_ptr(png));
  bool written = false;
  try {
    written =
        s->stream->write(reinterpret_cast<const char*>(data), static_cast<qint64>(count)) == static_cast<qint64>(count);
  } catch (...) {
  }
  if (!written) png_error(png, "Cannot write PNG data");
}

void PngFlush(png_structp) {}

void Fail(TPngState& s, const char* message) { std::snprintf(s.message, sizeof s.message, "%s", message); }

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The compressed bytes of all IDAT chunks, walking the chunk list of the
// file in memory up to IEND or the end of the data.
uint64_t CompressedImageBytes(const uint8_t* data, size_t size) {
  uint64_t total = 0;
  size_t pos = 8;
  while (size - pos >= 8 && pos < size) {
    const uint64_t length = Be32(data + pos);
    const uint8_t* type = data + pos + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) total += std::min<uint64_t>(length, size - pos - 8);
    if (std::memcmp(type, "IEND", 4) == 0 || length > size - pos - 8) break;
    pos += 12 + static_cast<size_t>(length);
    if (pos > size) break;
  }
  return total;
}

// deflate turns at most 1032 bytes into one (a 258-byte match coded in two
// bits), so the filtered rows of a picture need at least their size / 1032
// bytes of IDAT data; a header claiming more than that is refused before
// anything is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool RunDecode(TPngState& s, const TGraphic& codec) {
  png_structp png = s.png;
  png_infop info = s.info;
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_read_fn(png, &s, PngRead);
#ifdef SCALORA_FUZZING
  // Mutated inputs almost never carry valid checksums; ignoring them lets
  // the fuzzer reach the chunk parsers and the pixel decoding.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour = 0;
  int interlace = PNG_INTERLACE_NONE;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  {
    const int stored_channels = colour == PNG_COLOR_TYPE_PALETTE ? 1 : png_get_channels(png, info);
    const uint64_t row_bits = uint64_t{width} * static_cast<uint64_t>(stored_channels * depth);
    const uint64_t raw =
        interlace == PNG_INTERLACE_NONE ? uint64_t{height} * ((row_bits + 7) / 8 + 1) : (row_bits * height + 7) / 8;
    const int out_channels =
        ((colour & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1) + ((colour & PNG_COLOR_MASK_ALPHA) != 0 || has_trns ? 1 : 0);
    codec.CheckImageSize(width, height, out_channels * (depth == 16 ? 2 : 1));
    // Read in pieces, the file's remaining bytes bound its image data.
    const uint64_t compressed = s.source != nullptr ? s.size : CompressedImageBytes(s.data, s.size);
    codec.CheckDataCanHold(width, height, raw / kMaxDeflateRatio, compressed);
  }

  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (has_trns) png_set_tRNS_to_alpha(png);
  if (depth == 16 && kLittleEndianHost) png_set_swap(png);
  const int passes = png_set_interlace_handling(png);

  png_charp profile_name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_size = 0;
  if (png_get_iCCP(png, info, &profile_name, &compression, &profile, &profile_size) != 0 && profile_size > 0) {
    s.icc = QByteArray(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(profile_size));
  }
  png_bytep exif = nullptr;
  png_uint_32 exif_size = 0;
  if (png_get_eXIf_1(png, info, &exif_size, &exif) != 0 && exif != nullptr) {
    s.orientation = ReadTiffOrientation(exif, exif_size);
  }

  png_read_update_info(png, info);
  const int out_depth = png_get_bit_depth(png, info);
  const int out_colour = png_get_color_type(png, info);
  const TPixelFormat format{out_depth == 16 ? 16 : 8, (out_colour & PNG_COLOR_MASK_COLOR) == 0,
                            (out_colour & PNG_COLOR_MASK_ALPHA) != 0};
  s.image = std::make_unique<TImageBuffer>(static_cast<int>(width), static_cast<int>(height), format);
  s.image->icc_profile = s.icc;
  if (png_get_rowbytes(png, info) != s.image->RowBytes()) {
    Fail(s, "Unsupported PNG pixel layout");
    return false;
  }
  if (passes > 1) {
    // Every pass revisits all rows: the picture is complete only at the end.
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) s.rows[y] = s.image->Row(static_cast<int>(y));
    png_read_image(png, s.rows.data());
  } else {
    // Row by row, so memory follows the rows that really arrive and, for an
    // upright picture, whoever waits for the rows gets them as they come.
    const bool announce = s.orientation == 1;
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, s.image->Row(static_cast<int>(y)), nullptr);
      if (announce && ((y + 1) % 16 == 0 || y + 1 == height)) codec.AnnounceRows(*s.image, static_cast<int>(y + 1));
    }
  }
  // No png_read_end: the pixels are complete, and a missing end chunk or
  // trailing text chunks do not change them.
  return true;
}

bool RunEncode(TPngState& s, const TImageBuffer& image) {
  png_structp png = s.png;
  png_infop info = s.info;
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, &s, PngWrite, PngFlush);
  // A damaged profile from the source drops the profile, not the image.
  png_set_benign_errors(png, 1);

  const TPixelFormat& format = image.Format();
  int colour;
  if (format.grey) {
    colour = format.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
  } else {
    colour = format.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
               format.bit_depth, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.icc_profile.isEmpty()) {
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                 reinterpret_cast<png_const_bytep>(image.icc_profile.constData()),
                 static_cast<png_uint_32>(image.icc_profile.size()));
  }
  png_write_info(png, info);
  if (format.bit_depth == 16 && kLittleEndianHost) png_set_swap(png);
  // libpng copies each row before transforming it, so the image stays as is.
  for (int y = 0; y < image.Height(); ++y) png_write_row(png, image.Row(y));
  png_write_end(png, info);
  return true;
}

}  // namespace

bool TPngCodec::IsSignature(const uint8_t* head, size_t size) const { return png_sig_cmp(head, 0, size) == 0; }

namespace {

std::unique_ptr<TImageBuffer> DecodeWith(TPngState& s, const TGraphic& codec) {
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
  if (s.png != nullptr) s.info = png_create_info_struct(s.png);
  if (s.png == nullptr || s.info == nullptr) throw EImageError(QStringLiteral("Out of memory"));
  if (!RunDecode(s, codec)) throw EImageError(QString::fromLocal8Bit(s.message));
  std::unique_ptr<TImageBuffer> image = std::move(s.image);
  ApplyImageOrientation(image, s.orientation);
  return image;
}

}  // namespace

std::unique_ptr<TImageBuffer> TPngCodec::DecodeBytes(const uint8_t* data, size_t size) {
  TPngState s;
  s.data = data;
  s.size = size;
  return DecodeWith(s, *this);
}

std::unique_ptr<TImageBuffer> TPngCodec::DecodeStream(QIODevice& stream) {
  // libpng asks for a chunk at a time; only its row buffers and the
  // stream's own buffer are held, never the file.
  TPngState s;
  s.source = &stream;
  s.size = static_cast<size_t>(std::max<qint64>(0, stream.size() - stream.pos()));
  return DecodeWith(s, *this);
}

void TPngCodec::Encode(const TImageBuffer& image, QIODevice& stream) {
  TPngState s;
  s.writing = true;
  s.stream = &stream;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
  if (s.png != nullptr) s.info = png_create_info_struct(s.png);
  if (s.png == nullptr || s.info == nullptr) throw EImageError(QStringLiteral("Out of memory"));
  if (!RunEncode(s, image)) throw EImageError(QString::fromLocal8Bit(s.message));
}
