#include "codecs/png_codec.h"

#include <QIODevice>
#include <algorithm>
#include <bit>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "image_error.h"
#include "codecs/image_orientation.h"
#include "work_pool.h"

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

// With `header_only`, everything up to the image data: the caller writes
// the data and the end itself.
bool RunEncode(TPngState& s, const TImageBuffer& image, bool header_only) {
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
  if (header_only) return true;
  if (format.bit_depth == 16 && kLittleEndianHost) png_set_swap(png);
  // libpng copies each row before transforming it, so the image stays as is.
  for (int y = 0; y < image.Height(); ++y) png_write_row(png, image.Row(y));
  png_write_end(png, info);
  return true;
}

// --- Large pictures: the image data deflated in pieces beside each other ---
//
// The rows are filtered as libpng filters them by default (per row, the
// filter whose output has the least sum of magnitudes, bytes read as
// signed) and cut into pieces of about kPieceBytes. Each piece is deflated
// on its own thread at libpng's default settings, primed with the 32 KiB of
// filtered data before it, and ends on a byte boundary (a sync flush), so
// the pieces in order are one zlib stream, whose checksum is combined from
// theirs. Only a few pieces are ahead of the writer at a time.

constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kWindowBytes = size_t{32} << 10;

// One row in the file's byte order (16-bit samples big-endian).
void FileRow(const TImageBuffer& image, int y, uint8_t* out) {
  const uint8_t* row = image.Row(y);
  const size_t bytes = image.RowBytes();
  if (image.Format().bit_depth == 16 && kLittleEndianHost) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      out[i] = row[i + 1];
      out[i + 1] = row[i];
    }
  } else {
    std::memcpy(out, row, bytes);
  }
}

uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int{a} + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// One filter over a row; returns the sum of magnitudes of its output.
template <int kFilter>
uint64_t ApplyFilter(const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp, uint8_t* out) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t a = i >= bpp ? row[i - bpp] : 0;
    uint8_t v = row[i];
    if constexpr (kFilter == 1) v = static_cast<uint8_t>(v - a);
    if constexpr (kFilter == 2) v = static_cast<uint8_t>(v - prior[i]);
    if constexpr (kFilter == 3) v = static_cast<uint8_t>(v - ((a + prior[i]) >> 1));
    if constexpr (kFilter == 4) v = static_cast<uint8_t>(v - Paeth(a, prior[i], i >= bpp ? prior[i - bpp] : 0));
    out[i] = v;
    sum += v < 128 ? v : 256u - v;
  }
  return sum;
}

// Filters `row` (`prior` is the row above, zeros for the first) into `out`:
// the filter byte, then the filtered bytes. `trial` holds n bytes.
void FilterRow(const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp, uint8_t* out, uint8_t* trial) {
  using TFilter = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, size_t, uint8_t*);
  static constexpr TFilter kFilters[5] = {ApplyFilter<0>, ApplyFilter<1>, ApplyFilter<2>, ApplyFilter<3>,
                                          ApplyFilter<4>};
  uint64_t best = UINT64_MAX;
  for (uint8_t filter = 0; filter < 5; ++filter) {
    const uint64_t sum = kFilters[filter](row, prior, n, bpp, trial);
    if (sum < best) {
      best = sum;
      out[0] = filter;
      std::memcpy(out + 1, trial, n);
    }
  }
}

struct TPiece {
  int first = 0;
  int end = 0;
  std::vector<uint8_t> data;  // deflated
  uLong adler = 1;
  size_t raw = 0;  // filtered bytes in
  bool done = false;
};

// Filters and deflates one piece; false when zlib fails.
bool DeflatePiece(const TImageBuffer& image, TPiece& piece, bool last) {
  const size_t n = image.RowBytes();
  const size_t bpp = static_cast<size_t>(image.Format().BytesPerPixel());
  const size_t line = n + 1;
  // The rows before the piece whose filtered bytes prime its dictionary.
  const int primed = static_cast<int>(std::min<size_t>(static_cast<size_t>(piece.first), kWindowBytes / line + 1));
  const int from = piece.first - primed;
  std::vector<uint8_t> filtered(line * static_cast<size_t>(piece.end - from));
  std::vector<uint8_t> rows(2 * n, 0);
  std::vector<uint8_t> trial(n);
  uint8_t* current = rows.data();
  uint8_t* prior = rows.data() + n;
  if (from > 0) FileRow(image, from - 1, prior);
  for (int y = from; y < piece.end; ++y) {
    FileRow(image, y, current);
    FilterRow(current, prior, n, bpp, filtered.data() + line * static_cast<size_t>(y - from), trial.data());
    std::swap(current, prior);
  }
  const size_t skip = line * static_cast<size_t>(primed);
  piece.raw = filtered.size() - skip;
  piece.adler = adler32_z(1, filtered.data() + skip, piece.raw);

  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) return false;
  bool ok = true;
  if (skip > 0) {
    const size_t dictionary = std::min(skip, kWindowBytes);
    ok = deflateSetDictionary(&z, filtered.data() + skip - dictionary, static_cast<uInt>(dictionary)) == Z_OK;
  }
  piece.data.resize(deflateBound(&z, static_cast<uLong>(piece.raw)) + 16);
  z.next_in = filtered.data() + skip;
  z.avail_in = static_cast<uInt>(piece.raw);
  z.next_out = piece.data.data();
  z.avail_out = static_cast<uInt>(piece.data.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  ok = ok && deflate(&z, flush) == (last ? Z_STREAM_END : Z_OK) && z.avail_in == 0;
  piece.data.resize(piece.data.size() - z.avail_out);
  deflateEnd(&z);
  return ok;
}

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void WriteChunk(QIODevice& stream, const char* type, const uint8_t* data, size_t size) {
  uint8_t head[8];
  PutBe32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32_z(0, head + 4, 4);
  crc = crc32_z(crc, data, size);
  uint8_t tail[4];
  PutBe32(tail, static_cast<uint32_t>(crc));
  bool written = false;
  try {
    written = stream.write(reinterpret_cast<const char*>(head), 8) == 8 &&
              (size == 0 || stream.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                                static_cast<qint64>(size)) &&
              stream.write(reinterpret_cast<const char*>(tail), 4) == 4;
  } catch (...) {
  }
  if (!written) throw EImageError(QStringLiteral("Cannot write PNG data"));
}

// True when the picture is worth the pieces: more than one of them, and a
// second core to deflate on.
bool WorthPieces(const TImageBuffer& image, const TWorkPool* pool) {
  const uint64_t raw = uint64_t{image.RowBytes() + 1} * static_cast<uint64_t>(image.Height());
  return pool != nullptr && UsableCores() > 1 && raw >= 2 * kPieceBytes;
}

// The IDAT chunks, one per piece, and the end chunk.
void WriteImageDataInPieces(const TImageBuffer& image, QIODevice& stream, TWorkPool& pool) {
  const size_t line = image.RowBytes() + 1;
  const int rows_per_piece = static_cast<int>(std::max<size_t>(1, kPieceBytes / line));
  std::vector<TPiece> pieces;
  for (int y = 0; y < image.Height(); y += rows_per_piece) {
    TPiece piece;
    piece.first = y;
    piece.end = std::min(image.Height(), y + rows_per_piece);
    pieces.push_back(std::move(piece));
  }
  const size_t count = pieces.size();
  const int helpers = std::min(UsableCores(), 4) - 1;
  const size_t ahead = static_cast<size_t>(2 * (helpers + 1));
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0;     // the next piece to deflate
  size_t written = 0;  // pieces written so far
  bool failed = false;
  // Takes the next piece within reach of the writer, or none.
  auto take = [&](std::unique_lock<std::mutex>& lock, bool wait) -> size_t {
    if (wait) changed.wait(lock, [&] { return failed || next >= count || next < written + ahead; });
    if (failed || next >= count || next >= written + ahead) return count;
    return next++;
  };
  auto deflate_one = [&](size_t i) {
    bool ok = false;
    try {
      ok = DeflatePiece(image, pieces[i], i + 1 == count);
    } catch (...) {
      // Out of memory: the picture fails, the thread goes on.
    }
    std::lock_guard lock(mutex);
    pieces[i].done = true;
    if (!ok) failed = true;
    changed.notify_all();
  };
  auto helper = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex);
        i = take(lock, true);
      }
      if (i >= count) return;
      deflate_one(i);
    }
  };

  uLong adler = 1;
  {
    TJobGroup group(&pool);
    for (int h = 0; h < helpers; ++h) {
      if (!group.Start(helper)) break;
    }
    struct TStop {
      std::mutex& mutex;
      std::condition_variable& changed;
      bool& failed;
      // On every way out, the helpers stop taking pieces.
      ~TStop() {
        std::lock_guard lock(mutex);
        failed = true;
        changed.notify_all();
      }
    } stop{mutex, changed, failed};
    while (written < count) {
      size_t mine = count;
      {
        std::unique_lock lock(mutex);
        if (failed) break;
        if (!pieces[written].done) mine = take(lock, false);
        if (mine >= count && !pieces[written].done) {
          changed.wait(lock, [&] { return failed || pieces[written].done; });
          if (failed) break;
        }
      }
      if (mine < count) {
        deflate_one(mine);
        continue;
      }
      TPiece& piece = pieces[written];
      if (written == 0) {
        // The zlib header: deflate, 32 KiB window, default level.
        piece.data.insert(piece.data.begin(), {0x78, 0x9C});
      }
      adler = written == 0 ? piece.adler : adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.raw));
      if (written + 1 == count) {
        uint8_t check[4];
        PutBe32(check, static_cast<uint32_t>(adler));
        piece.data.insert(piece.data.end(), check, check + 4);
      }
      WriteChunk(stream, "IDAT", piece.data.data(), piece.data.size());
      std::vector<uint8_t>().swap(piece.data);
      std::lock_guard lock(mutex);
      ++written;
      changed.notify_all();
    }
  }
  if (written < count) throw EImageError(QStringLiteral("Cannot compress PNG data"));
  WriteChunk(stream, "IEND", nullptr, 0);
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
  const bool pieces = WorthPieces(image, WorkPool());
  if (!RunEncode(s, image, pieces)) throw EImageError(QString::fromLocal8Bit(s.message));
  if (pieces) WriteImageDataInPieces(image, stream, *WorkPool());
}
