#include "codecs/tiff_codec.h"

#include <QFileDevice>
#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <tiffio.h>
#include <libdeflate.h>

#include "image_error.h"
#include "codecs/image_orientation.h"
#include "work_pool.h"

namespace {

// libtiff reports through handlers; these keep the first error of one file
// (later ones tend to be consequences) and drop the warnings.
struct TTiffMessages {
  char error[512];
  bool has_error;
};

int KeepFirstError(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  auto* messages = static_cast<TTiffMessages*>(user_data);
  if (!messages->has_error) {
    char text[400];
    std::vsnprintf(text, sizeof text, format, args);
    if (module != nullptr && *module != '\0') {
      std::snprintf(messages->error, sizeof messages->error, "%s: %s", module, text);
    } else {
      std::snprintf(messages->error, sizeof messages->error, "%s", text);
    }
    messages->has_error = true;
  }
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void ThrowTiff(const TTiffMessages& messages, const char* fallback) {
  throw EImageError(QString::fromLocal8Bit(messages.has_error ? messages.error : fallback));
}

// The file being read: in memory, or a stream libtiff reads strip by strip
// (`stream` set, its bytes counted from `base`). Either way `size` is the
// file's length and `pos` the read position.
struct TSourceFile {
  const uint8_t* data = nullptr;
  QIODevice* stream = nullptr;
  qint64 base = 0;
  uint64_t size = 0;
  uint64_t pos = 0;
};

tmsize_t SourceRead(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<TSourceFile*>(handle);
  if (count <= 0 || file->pos >= file->size) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), file->size - file->pos);
  if (file->stream != nullptr) {
    qint64 got = -1;
    try {
      const qint64 at = file->base + static_cast<qint64>(file->pos);
      if (file->stream->pos() == at || file->stream->seek(at)) {
        got = file->stream->read(static_cast<char*>(buffer), static_cast<qint64>(n));
      }
    } catch (...) {
      got = -1;
    }
    if (got < 0) return -1;
    file->pos += static_cast<uint64_t>(got);
    return static_cast<tmsize_t>(got);
  }
  std::memcpy(buffer, file->data + file->pos, n);
  file->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t SourceWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SourceSeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<TSourceFile*>(handle);
  // toff_t is unsigned; a backward seek arrives as a wrapped value, which
  // the unsigned sum undoes. The stream itself is moved on the next read.
  const uint64_t base = whence == SEEK_CUR ? file->pos : (whence == SEEK_END ? file->size : 0);
  file->pos = base + offset;
  return file->pos;
}

int NoClose(thandle_t) { return 0; }
toff_t SourceSize(thandle_t handle) { return static_cast<TSourceFile*>(handle)->size; }
int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

// Writing to the target stream; libtiff seeks back to patch offsets.
struct TStreamFile {
  QIODevice* stream;
  qint64 base;
  bool failed;
};

tmsize_t StreamRead(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<TStreamFile*>(handle);
  return static_cast<tmsize_t>(file->stream->read(static_cast<char*>(buffer), count));
}

tmsize_t StreamWrite(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<TStreamFile*>(handle);
  qint64 written = -1;
  try {
    written = file->stream->write(static_cast<const char*>(buffer), count);
  } catch (...) {
  }
  if (written != count) file->failed = true;
  return static_cast<tmsize_t>(written);
}

toff_t StreamSeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<TStreamFile*>(handle);
  qint64 target = file->base + static_cast<qint64>(offset);
  if (whence == SEEK_CUR) target = file->stream->pos() + static_cast<qint64>(offset);
  if (whence == SEEK_END) target = file->stream->size() + static_cast<qint64>(offset);
  if (target < file->base || !file->stream->seek(target)) return static_cast<toff_t>(-1);
  return static_cast<toff_t>(target - file->base);
}

toff_t StreamSize(thandle_t handle) {
  auto* file = static_cast<TStreamFile*>(handle);
  return static_cast<toff_t>(std::max<qint64>(0, file->stream->size() - file->base));
}

TIFF* OpenTiff(const char* mode, thandle_t handle, bool reading, TTiffMessages& messages, int64_t max_alloc) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) throw EImageError(QStringLiteral("Out of memory"));
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(max_alloc));
  TIFF* tif = reading ? TIFFClientOpenExt("image", mode, handle, SourceRead, SourceWrite, SourceSeek, NoClose,
                                          SourceSize, NoMap, NoUnmap, options)
                      : TIFFClientOpenExt("image", mode, handle, StreamRead, StreamWrite, StreamSeek, NoClose,
                                          StreamSize, NoMap, NoUnmap, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

struct TTiffCloser {
  TIFF* tif;
  ~TTiffCloser() {
    if (tif != nullptr) TIFFClose(tif);
  }
};

// Copies the leading `copied` samples of `count` pixels of `in_samples`
// samples into pixels of `out_samples` samples.
template <typename Sample>
void KeepSamples(const uint8_t* in, uint8_t* out, size_t count, int in_samples, int out_samples, int copied) {
  const auto* src = reinterpret_cast<const Sample*>(in);
  auto* dst = reinterpret_cast<Sample*>(out);
  for (size_t i = 0; i < count; ++i, src += in_samples, dst += out_samples) {
    for (int c = 0; c < copied; ++c) dst[c] = src[c];
  }
}

void KeepSamples(const uint8_t* in, uint8_t* out, size_t count, int in_samples, int out_samples, int copied,
                 int depth) {
  if (depth == 16) {
    KeepSamples<uint16_t>(in, out, count, in_samples, out_samples, copied);
  } else {
    KeepSamples<uint8_t>(in, out, count, in_samples, out_samples, copied);
  }
}

// Grey stored as "0 is white", and colour premultiplied by alpha, become the
// engine's plain forms, one row at a time as the rows are read.
template <typename Sample>
void NormaliseRow(uint8_t* row, int width, const TPixelFormat& format, bool invert, bool premultiplied) {
  constexpr uint32_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  const int channels = format.Channels();
  const int colour = format.grey ? 1 : 3;
  auto* p = reinterpret_cast<Sample*>(row);
  for (int x = 0; x < width; ++x, p += channels) {
    if (invert) {
      for (int c = 0; c < colour; ++c) p[c] = static_cast<Sample>(kMax - p[c]);
    }
    if (premultiplied) {
      const uint32_t a = p[colour];
      for (int c = 0; c < colour; ++c) {
        p[c] = a == 0 ? 0 : static_cast<Sample>(std::min<uint32_t>(kMax, (p[c] * kMax + a / 2) / a));
      }
    }
  }
}

// What the directory says about the picture, and how the native readers
// lay its samples out in the engine's rows.
struct TTiffLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t depth = 1;
  uint16_t samples = 1;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t sample_format = SAMPLEFORMAT_UINT;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  uint16_t photometric = 0;
  uint16_t compression = COMPRESSION_NONE;
  bool tiled = false;
  bool grey = false;
  int colour = 1;
  // Native readers only.
  bool has_alpha = false;
  bool premultiplied = false;
  bool invert = false;
  int kept = 1;
  size_t sample_bytes = 1;

  uint64_t PixelBytes() const { return uint64_t{sample_bytes} * samples; }
  void Normalise(TImageBuffer& image, int y) const {
    if (!invert && !premultiplied) return;
    if (depth == 16) {
      NormaliseRow<uint16_t>(image.Row(y), static_cast<int>(width), image.Format(), invert, premultiplied);
    } else {
      NormaliseRow<uint8_t>(image.Row(y), static_cast<int>(width), image.Format(), invert, premultiplied);
    }
  }
};

TTiffLayout ReadLayout(TIFF* tif, const TTiffMessages& messages) {
  TTiffLayout l;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height)) {
    ThrowTiff(messages, "TIFF file without image size");
  }
  uint16_t extra_count = 0;
  uint16_t* extra_types = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.depth);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sample_format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) {
    l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  l.grey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
  l.colour = l.photometric == PHOTOMETRIC_RGB ? 3 : 1;
  l.tiled = TIFFIsTiled(tif) != 0;
  // The first extra sample is alpha when it says so; unspecified extra
  // samples are data of unknown meaning and are dropped.
  l.has_alpha = l.samples > l.colour && extra_count >= 1 && extra_types != nullptr &&
                (extra_types[0] == EXTRASAMPLE_ASSOCALPHA || extra_types[0] == EXTRASAMPLE_UNASSALPHA);
  l.premultiplied = l.has_alpha && extra_types[0] == EXTRASAMPLE_ASSOCALPHA;
  l.invert = l.photometric == PHOTOMETRIC_MINISWHITE;
  l.kept = l.colour + (l.has_alpha ? 1 : 0);
  l.sample_bytes = l.depth / 8;
  return l;
}

// Files with dozens of extra samples are left to the RGBA reader too, so
// the row and tile buffers of the native readers stay proportional to the
// image.
bool IsNative(const TTiffLayout& l) {
  return (l.depth == 8 || l.depth == 16) && l.sample_format == SAMPLEFORMAT_UINT &&
         (l.grey || l.photometric == PHOTOMETRIC_RGB) && l.samples >= l.colour && l.samples <= 8;
}

// The most bytes one compressed byte can stand for, per compression;
// 0 where no useful bound is known.
uint64_t MaxExpansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;  // two bytes repeat one 128 times
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096;  // a 12-bit code stands for at most 4096 bytes
    default: return 0;
  }
}

// Refuses, before any pixel memory is taken, a directory whose strips or
// tiles hold fewer bytes than the claimed picture needs at its
// compression's best ratio.
void CheckStripBytes(TIFF* tif, const TTiffLayout& l, uint64_t file_size, const TGraphic& codec) {
  const uint64_t ratio = MaxExpansion(l.compression);
  if (ratio == 0) return;
  const uint64_t bits = uint64_t{l.width} * l.height * l.samples * l.depth;
  const uint64_t needed = bits / 8 / ratio;
  // Tiles are counted apart: the number of strips follows the rows per
  // strip, which a tiled file leaves at its default of one strip.
  const uint32_t count = l.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint64_t available = 0;
  for (uint32_t i = 0; i < count && available < needed; ++i) {
    int err = 0;
    available += std::min<uint64_t>(TIFFGetStrileByteCountWithErr(tif, i, &err), file_size);
    if (err != 0) break;
  }
  codec.CheckDataCanHold(l.width, l.height, needed, available);
}

// Contiguous strips: one scanline after the other, top to bottom.
void ReadContiguousStrips(TIFF* tif, const TTiffLayout& l, TImageBuffer& image, const TTiffMessages& messages,
                          const TGraphic& codec, bool announce) {
  if (TIFFScanlineSize64(tif) != uint64_t{l.width} * l.PixelBytes()) ThrowTiff(messages, "Unsupported TIFF layout");
  const bool direct = l.samples == l.kept;
  std::vector<uint8_t> line(direct ? 0 : static_cast<size_t>(uint64_t{l.width} * l.PixelBytes()));
  for (uint32_t y = 0; y < l.height; ++y) {
    uint8_t* target = direct ? image.Row(static_cast<int>(y)) : line.data();
    if (TIFFReadScanline(tif, target, y, 0) < 0) ThrowTiff(messages, "Cannot read TIFF scanline");
    if (!direct) {
      KeepSamples(line.data(), image.Row(static_cast<int>(y)), l.width, l.samples, l.kept, l.kept, l.depth);
    }
    l.Normalise(image, static_cast<int>(y));
    if (announce && ((y + 1) % 16 == 0 || y + 1 == l.height)) codec.AnnounceRows(image, static_cast<int>(y + 1));
  }
}

// Tiles, one row of tiles at a time; the last column and row of tiles may
// reach beyond the picture. With one plane per sample, each tile holds one
// sample of its pixels, and the row of tiles is read once per plane.
void ReadTiles(TIFF* tif, const TTiffLayout& l, TImageBuffer& image, const TTiffMessages& messages,
               const TGraphic& codec, bool announce, int64_t max_alloc) {
  uint32_t tile_width = 0;
  uint32_t tile_height = 0;
  if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_width) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_height)) {
    ThrowTiff(messages, "TIFF file without tile size");
  }
  const bool separate = l.planar == PLANARCONFIG_SEPARATE;
  const uint64_t tile_pixel_bytes = separate ? l.sample_bytes : l.PixelBytes();
  const int in_samples = separate ? 1 : l.samples;
  const int copied = separate ? 1 : l.kept;
  const int planes = separate ? l.kept : 1;
  codec.CheckImageSize(tile_width, tile_height, static_cast<int>(tile_pixel_bytes));
  const uint64_t tile_row_bytes = uint64_t{tile_width} * tile_pixel_bytes;
  if (TIFFTileSize64(tif) != tile_row_bytes * tile_height) ThrowTiff(messages, "Unsupported TIFF tile layout");
  if (tile_row_bytes * tile_height > static_cast<uint64_t>(max_alloc)) ThrowTiff(messages, "TIFF tile too large");
  std::vector<uint8_t> tile(tile_row_bytes * tile_height);
  for (uint32_t ty = 0; ty < l.height; ty += tile_height) {
    const uint32_t rows = std::min(tile_height, l.height - ty);
    for (int plane = 0; plane < planes; ++plane) {
      for (uint32_t tx = 0; tx < l.width; tx += tile_width) {
        if (TIFFReadTile(tif, tile.data(), tx, ty, 0, static_cast<uint16_t>(plane)) < 0) {
          ThrowTiff(messages, "Cannot read TIFF tile");
        }
        const uint32_t columns = std::min(tile_width, l.width - tx);
        for (uint32_t r = 0; r < rows; ++r) {
          uint8_t* target = image.Row(static_cast<int>(ty + r)) + (size_t{tx} * l.kept + plane) * l.sample_bytes;
          KeepSamples(tile.data() + r * tile_row_bytes, target, columns, in_samples, l.kept, copied, l.depth);
        }
      }
    }
    for (uint32_t r = 0; r < rows; ++r) l.Normalise(image, static_cast<int>(ty + r));
    if (announce) codec.AnnounceRows(image, static_cast<int>(ty + rows));
  }
}

// One plane per sample: each plane is read top to bottom, since compressed
// strips can only be read forward; the picture is complete only at the end.
void ReadPlanes(TIFF* tif, const TTiffLayout& l, TImageBuffer& image, const TTiffMessages& messages) {
  if (TIFFScanlineSize64(tif) != uint64_t{l.width} * l.sample_bytes) ThrowTiff(messages, "Unsupported TIFF layout");
  std::vector<uint8_t> line(static_cast<size_t>(uint64_t{l.width} * l.sample_bytes));
  for (int sample = 0; sample < l.kept; ++sample) {
    for (uint32_t y = 0; y < l.height; ++y) {
      if (TIFFReadScanline(tif, line.data(), y, static_cast<uint16_t>(sample)) < 0) {
        ThrowTiff(messages, "Cannot read TIFF scanline");
      }
      uint8_t* row = image.Row(static_cast<int>(y)) + sample * l.sample_bytes;
      for (uint32_t x = 0; x < l.width; ++x) {
        std::memcpy(row + size_t{x} * l.kept * l.sample_bytes, line.data() + size_t{x} * l.sample_bytes,
                    l.sample_bytes);
      }
    }
  }
  for (uint32_t y = 0; y < l.height; ++y) l.Normalise(image, static_cast<int>(y));
}

// Everything else through libtiff's RGBA reader, in bands so that only a
// few rows of 32-bit pixels exist beside the image. Rows come in file
// order; the caller turns the picture upright. Returns the orientation the
// reader found.
std::unique_ptr<TImageBuffer> ReadThroughRgba(TIFF* tif, TTiffLayout& l, const TTiffMessages& messages,
                                              const TGraphic& codec) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) throw EImageError(QString::fromLocal8Bit(message));
  TIFFRGBAImage reader{};
  if (!TIFFRGBAImageBegin(&reader, tif, 1, message)) throw EImageError(QString::fromLocal8Bit(message));
  struct TReaderEnd {
    TIFFRGBAImage* reader;
    ~TReaderEnd() { TIFFRGBAImageEnd(reader); }
  } reader_end{&reader};
  reader.req_orientation = reader.orientation;
  l.orientation = reader.orientation;
  const bool has_alpha = reader.alpha != 0;
  const uint32_t width = l.width;
  const uint32_t height = l.height;
  codec.CheckImageSize(width, height, (l.grey ? 1 : 3) + (has_alpha ? 1 : 0));
  auto image = std::make_unique<TImageBuffer>(static_cast<int>(width), static_cast<int>(height),
                                              TPixelFormat{8, l.grey, has_alpha});
  const uint32_t band = static_cast<uint32_t>(std::clamp<uint64_t>((uint64_t{4} << 20) / (uint64_t{width} * 4), 1, 64));
  std::vector<uint32_t> raster(size_t{width} * band);
  const int channels = image->Format().Channels();
  const bool announce = l.orientation == ORIENTATION_TOPLEFT;
  for (uint32_t row = 0; row < height; row += band) {
    const uint32_t rows = std::min(band, height - row);
    reader.row_offset = static_cast<int>(row);
    reader.col_offset = 0;
    if (!TIFFRGBAImageGet(&reader, raster.data(), width, rows)) ThrowTiff(messages, "Cannot read TIFF image data");
    for (uint32_t r = 0; r < rows; ++r) {
      const uint32_t* in = raster.data() + size_t{r} * width;
      uint8_t* out = image->Row(static_cast<int>(row + r));
      for (uint32_t x = 0; x < width; ++x, out += channels) {
        const uint32_t pixel = in[x];
        uint32_t rgb[3] = {TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel)};
        const uint32_t a = TIFFGetA(pixel);
        // The RGBA reader always delivers premultiplied colour.
        if (has_alpha) {
          for (uint32_t& c : rgb) c = a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
        }
        out[0] = static_cast<uint8_t>(rgb[0]);
        if (!l.grey) {
          out[1] = static_cast<uint8_t>(rgb[1]);
          out[2] = static_cast<uint8_t>(rgb[2]);
        }
        if (has_alpha) out[channels - 1] = static_cast<uint8_t>(a);
      }
    }
    if (announce) codec.AnnounceRows(*image, static_cast<int>(row + rows));
  }
  return image;
}

}  // namespace

bool TTiffCodec::IsSignature(const uint8_t* head, size_t) const {
  // Classic TIFF (42) and BigTIFF (43), both byte orders.
  const bool intel = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
  const bool motorola = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
  return intel || motorola;
}

namespace {

// The first page of `file`, upright.
std::unique_ptr<TImageBuffer> DecodeFile(TSourceFile& file, const TGraphic& codec) {
  TTiffMessages messages{};
  const int64_t max_alloc =
      std::max<int64_t>(int64_t{256} << 20, std::min<int64_t>(codec.MaxPixels() * 8, ImageMemoryBudget()));
  // "m": no memory mapping; libtiff reads each strip or tile as it needs it.
  TIFF* tif = OpenTiff("rm", &file, true, messages, max_alloc);
  if (tif == nullptr) ThrowTiff(messages, "Cannot read TIFF file");
  TTiffCloser closer{tif};

  TTiffLayout layout = ReadLayout(tif, messages);
  codec.CheckImageSize(layout.width, layout.height);

  QByteArray icc;
  uint32_t icc_size = 0;
  void* icc_data = nullptr;
  // A CMYK profile would describe the wrong colours once the pixels are RGB.
  if (layout.photometric != PHOTOMETRIC_SEPARATED && TIFFGetField(tif, TIFFTAG_ICCPROFILE, &icc_size, &icc_data) &&
      icc_data != nullptr && icc_size > 0) {
    icc = QByteArray(static_cast<const char*>(icc_data), static_cast<qsizetype>(icc_size));
  }
  CheckStripBytes(tif, layout, file.size, codec);

  std::unique_ptr<TImageBuffer> image;
  if (IsNative(layout)) {
    codec.CheckImageSize(layout.width, layout.height, layout.kept * static_cast<int>(layout.sample_bytes));
    image = std::make_unique<TImageBuffer>(static_cast<int>(layout.width), static_cast<int>(layout.height),
                                           TPixelFormat{layout.depth, layout.colour == 1, layout.has_alpha});
    image->icc_profile = icc;
    const bool announce = layout.orientation == ORIENTATION_TOPLEFT;
    if (layout.tiled) {
      ReadTiles(tif, layout, *image, messages, codec, announce, max_alloc);
    } else if (layout.planar == PLANARCONFIG_CONTIG) {
      ReadContiguousStrips(tif, layout, *image, messages, codec, announce);
    } else {
      ReadPlanes(tif, layout, *image, messages);
    }
  } else {
    image = ReadThroughRgba(tif, layout, messages, codec);
    image->icc_profile = icc;
  }
  ApplyImageOrientation(image, layout.orientation);
  return image;
}

}  // namespace

std::unique_ptr<TImageBuffer> TTiffCodec::DecodeBytes(const uint8_t* data, size_t size) {
  TSourceFile file;
  file.data = data;
  file.size = size;
  return DecodeFile(file, *this);
}

std::unique_ptr<TImageBuffer> TTiffCodec::DecodeStream(QIODevice& stream) {
  // Only the directory, one strip or tile of compressed data and the rows
  // not yet taken are held, never the file.
  TSourceFile file;
  file.stream = &stream;
  file.base = stream.pos();
  file.size = static_cast<uint64_t>(std::max<qint64>(0, stream.size() - file.base));
  try {
    return DecodeFile(file, *this);
  } catch (const EImageError&) {
    // A read that failed says why better than libtiff's account of it.
    if (const auto* device = qobject_cast<const QFileDevice*>(&stream);
        device != nullptr && device->error() != QFileDevice::NoError) {
      throw EImageError(device->errorString());
    }
    throw;
  }
}

namespace {

// One strip as the encoder stores it: rows differenced by the horizontal
// predictor (each sample minus the same channel of the pixel before it,
// wrapping), then one zlib stream from libdeflate at the level libtiff's
// Deflate codec gives it by default, which is what that codec writes for a
// strip handed to it whole.
constexpr int kDeflateLevel = 6;

template <typename Sample>
void DifferenceRows(uint8_t* rows, size_t row_bytes, uint32_t count, int samples) {
  for (uint32_t r = 0; r < count; ++r) {
    auto* v = reinterpret_cast<Sample*>(rows + row_bytes * r);
    const size_t n = row_bytes / sizeof(Sample);
    for (size_t i = n; i-- > static_cast<size_t>(samples);) v[i] = static_cast<Sample>(v[i] - v[i - samples]);
  }
}

bool CompressStrip(const TImageBuffer& image, uint32_t first, uint32_t rows, std::vector<uint8_t>& out) {
  const size_t row_bytes = image.RowBytes();
  std::vector<uint8_t> strip(row_bytes * rows);
  for (uint32_t r = 0; r < rows; ++r) {
    std::memcpy(strip.data() + row_bytes * r, image.Row(static_cast<int>(first + r)), row_bytes);
  }
  const int samples = image.Format().Channels();
  if (image.Format().bit_depth == 16) {
    DifferenceRows<uint16_t>(strip.data(), row_bytes, rows, samples);
  } else {
    DifferenceRows<uint8_t>(strip.data(), row_bytes, rows, samples);
  }
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
  if (compressor == nullptr) return false;
  out.resize(libdeflate_zlib_compress_bound(compressor, strip.size()));
  const size_t size = libdeflate_zlib_compress(compressor, strip.data(), strip.size(), out.data(), out.size());
  libdeflate_free_compressor(compressor);
  out.resize(size);
  return size > 0;
}

// The strips compressed on the pool's threads at once, taken in turn from a
// shared counter, and written in order as raw strips.
void WriteStripsBesideEachOther(TIFF* tif, const TImageBuffer& image, uint32_t rows_per_strip, TWorkPool& pool,
                                TStreamFile& file, TTiffMessages& messages) {
  const uint32_t height = static_cast<uint32_t>(image.Height());
  const uint32_t strips = (height + rows_per_strip - 1) / rows_per_strip;
  std::vector<std::vector<uint8_t>> compressed(strips);
  std::atomic<uint32_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (uint32_t i; (i = next.fetch_add(1)) < strips;) {
      const uint32_t first = i * rows_per_strip;
      bool ok = false;
      try {
        ok = CompressStrip(image, first, std::min(rows_per_strip, height - first), compressed[i]);
      } catch (...) {
        // Out of memory: the picture fails, the thread goes on.
      }
      if (!ok) failed = true;
    }
  };
  {
    TJobGroup group(&pool);
    for (int helper = 1; helper < std::min(UsableCores(), 4); ++helper) {
      if (!group.Start(work)) break;
    }
    work();
  }
  if (failed) ThrowTiff(messages, "Cannot compress TIFF data");
  for (uint32_t i = 0; i < strips; ++i) {
    if (TIFFWriteRawStrip(tif, i, compressed[i].data(), static_cast<tmsize_t>(compressed[i].size())) < 0 ||
        file.failed) {
      ThrowTiff(messages, "Cannot write TIFF data");
    }
  }
}

}  // namespace

void TTiffCodec::Encode(const TImageBuffer& image, QIODevice& stream) {
  TTiffMessages messages{};
  TStreamFile file{&stream, stream.pos(), false};
  const TPixelFormat& format = image.Format();
  const uint64_t raw_size = uint64_t{image.RowBytes()} * static_cast<uint64_t>(image.Height());
  // Classic TIFF offsets are 32-bit; only images that might not fit get a
  // BigTIFF, which older readers do not know.
  const char* mode = raw_size > (uint64_t{3} << 30) ? "w8" : "w";
  TIFF* tif = OpenTiff(mode, &file, false, messages, int64_t{1} << 40);
  if (tif == nullptr) ThrowTiff(messages, "Cannot create TIFF file");
  TTiffCloser closer{tif};

  const uint32_t width = static_cast<uint32_t>(image.Width());
  const uint32_t height = static_cast<uint32_t>(image.Height());
  const uint16_t samples = static_cast<uint16_t>(format.Channels());
  // Strips of about 256 KiB compress well and stay cheap to seek to.
  const uint32_t rows_per_strip =
      static_cast<uint32_t>(std::clamp<uint64_t>((uint64_t{256} << 10) / image.RowBytes(), 1, height));
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(format.bit_depth)) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) &&
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<uint16_t>(SAMPLEFORMAT_UINT)) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                         static_cast<uint16_t>(format.grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB)) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG)) &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<uint16_t>(ORIENTATION_TOPLEFT)) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(COMPRESSION_ADOBE_DEFLATE)) &&
            TIFFSetField(tif, TIFFTAG_PREDICTOR, static_cast<uint16_t>(PREDICTOR_HORIZONTAL)) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
  if (ok && format.alpha) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), extra);
  }
  if (ok && !image.icc_profile.isEmpty()) {
    ok = TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(image.icc_profile.size()),
                      image.icc_profile.constData());
  }
  if (!ok) ThrowTiff(messages, "Cannot set TIFF fields");

  const size_t row_bytes = image.RowBytes();
  if (WorkPool() != nullptr && UsableCores() > 1 && height > rows_per_strip) {
    WriteStripsBesideEachOther(tif, image, rows_per_strip, *WorkPool(), file, messages);
    if (!TIFFWriteDirectory(tif) || file.failed) ThrowTiff(messages, "Cannot write TIFF data");
    return;
  }
  // Strip by strip: libtiff then compresses each strip in one call. The
  // predictor differences the rows in place, so libtiff gets a copy.
  std::vector<uint8_t> strip(row_bytes * rows_per_strip);
  for (uint32_t first = 0, index = 0; first < height; first += rows_per_strip, ++index) {
    const uint32_t rows = std::min(rows_per_strip, height - first);
    for (uint32_t r = 0; r < rows; ++r) {
      std::memcpy(strip.data() + row_bytes * r, image.Row(static_cast<int>(first + r)), row_bytes);
    }
    if (TIFFWriteEncodedStrip(tif, index, strip.data(), static_cast<tmsize_t>(row_bytes * rows)) < 0 || file.failed) {
      ThrowTiff(messages, "Cannot write TIFF data");
    }
  }
  if (!TIFFWriteDirectory(tif) || file.failed) ThrowTiff(messages, "Cannot write TIFF data");
}
