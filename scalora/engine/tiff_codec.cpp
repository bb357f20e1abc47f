/*
 * Reads TIFF images from memory into a TImageBuffer and writes one back to a QIODevice, with
 * libtiff doing the format work through small callbacks for input, output and messages. Decoding
 * opens the data, checks the size and reads the tags, then either copies 8- and 16-bit grey or RGB
 * samples directly or hands other layouts to libtiff's RGBA reader; the colour profile and
 * orientation are applied last on both paths. Encoding sets all tags first, then writes the rows
 * top to bottom and finally the directory. Errors recorded by the callbacks turn into EImageError
 * only in the calling code, after libtiff has returned. The message and file records are handed to
 * libtiff by address, so they must outlive the TIFF handle.
 */
#include "tiff_codec.h"

#include <QIODevice>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <tiffio.h>

#include "image_error.h"
#include "image_orientation.h"

namespace {

// libtiff reports through handlers; these keep the first error of one file
// (later ones tend to be consequences) and drop the warnings.
struct TTiffMessages {
  // Meaningful only once has_error is set; ThrowTiff uses its own fallback text until then.
  char error[512];
  bool has_error;
};

// The message is formatted into a smaller buffer first because the module prefix is joined to it
// afterwards; vsnprintf and snprintf cut overlong text and still terminate it. Returning 1 tells
// libtiff the message is dealt with, so its global handler is not called as well.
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

// The nonzero result matters: with 0 libtiff would go on to its global warning handler.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Some failures, such as a missing tag, make libtiff return an error value without calling the
// handler, hence the fallback text.
[[noreturn]] void ThrowTiff(const TTiffMessages& messages, const char* fallback) {
  throw EImageError(QString::fromLocal8Bit(messages.has_error ? messages.error : fallback));
}

// Reading from the file in memory.
struct TMemoryFile {
  const uint8_t* data;
  uint64_t size;
  // May lie beyond size after a seek; MemoryRead then returns 0 bytes.
  uint64_t pos;
};

// Gives a short count at the end of the data: with size 10, pos 8 and count 4 it copies 2 bytes
// and returns 2. The test for pos >= size must come first, as size - pos is unsigned and would
// wrap.
tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<TMemoryFile*>(handle);
  if (count <= 0 || file->pos >= file->size) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), file->size - file->pos);
  std::memcpy(buffer, file->data + file->pos, n);
  file->pos += n;
  return static_cast<tmsize_t>(n);
}

// The input is read-only, so a write is reported as failed.
tmsize_t MemoryWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<TMemoryFile*>(handle);
  // toff_t is unsigned; a backward seek arrives as a wrapped value, which
  // the unsigned sum undoes.
  const uint64_t base = whence == SEEK_CUR ? file->pos : (whence == SEEK_END ? file->size : 0);
  // For example, going back 4 from pos 10 arrives as 2^64 - 4, and the sum wraps round to 6. The
  // position is not checked against size here; MemoryRead does that.
  file->pos = base + offset;
  return file->pos;
}

// The memory block and the stream both belong to the caller, so closing the TIFF leaves them
// alone.
int NoClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t handle) { return static_cast<TMemoryFile*>(handle)->size; }
// The result 0 means that no mapping is available, which makes libtiff fall back on the read
// callback.
int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

// Writing to the target stream; libtiff seeks back to patch offsets.
struct TStreamFile {
  QIODevice* stream;
  // Stream position where the TIFF begins. Offsets inside a TIFF count from its own start, so the
  // seek and size callbacks translate between the two.
  qint64 base;
  // Set by the first incomplete write and never cleared, so Encode can notice a failure even where
  // libtiff's own result does not show it.
  bool failed;
};

tmsize_t StreamRead(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<TStreamFile*>(handle);
  return static_cast<tmsize_t>(file->stream->read(static_cast<char*>(buffer), count));
}

// An exception must not travel through libtiff's C frames, so it is swallowed here. The count then
// stays -1, which differs from the requested one and sets the failed flag.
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

// With base 100, a SEEK_SET to 8 goes to stream position 108 and returns 8. The cast to qint64
// turns a wrapped backward offset into a negative number. Targets before base are refused, so that
// data already in the stream ahead of the TIFF cannot be overwritten.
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

// Returns null when libtiff rejects the input or cannot start the output; the reason is then in
// `messages`. `handle` must point to a TMemoryFile when reading and to a TStreamFile when writing,
// since the callbacks cast it without a check.
TIFF* OpenTiff(const char* mode, thandle_t handle, bool reading, TTiffMessages& messages, int64_t max_alloc) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) throw EImageError(QStringLiteral("Out of memory"));
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(max_alloc));
  TIFF* tif = reading ? TIFFClientOpenExt("image", mode, handle, MemoryRead, MemoryWrite, MemorySeek, NoClose,
                                          MemorySize, NoMap, NoUnmap, options)
                      : TIFFClientOpenExt("image", mode, handle, StreamRead, StreamWrite, StreamSeek, NoClose,
                                          StreamSize, NoMap, NoUnmap, options);
  // libtiff has copied the settings into the handle by now, so the options can go whether or not
  // the open succeeded.
  TIFFOpenOptionsFree(options);
  return tif;
}

// Closes the handle on every way out, including exceptions. Declare it after the message and file
// records: destruction runs in reverse order, and TIFFClose may still call back into them.
struct TTiffCloser {
  TIFF* tif;
  ~TTiffCloser() {
    if (tif != nullptr) TIFFClose(tif);
  }
};

// Copies `count` pixels of `in_samples` samples into pixels of `out_samples`
// samples, keeping the leading ones.
template <typename Sample>
void KeepSamples(const uint8_t* in, uint8_t* out, size_t count, int in_samples, int out_samples) {
  const auto* src = reinterpret_cast<const Sample*>(in);
  auto* dst = reinterpret_cast<Sample*>(out);
  for (size_t i = 0; i < count; ++i, src += in_samples, dst += out_samples) {
    for (int c = 0; c < out_samples; ++c) dst[c] = src[c];
  }
}

// Picks the sample type from the bit depth; any depth but 16 is treated as 8, which the caller's
// check of the layout guarantees.
void KeepSamples(const uint8_t* in, uint8_t* out, size_t count, int in_samples, int out_samples, int depth) {
  if (depth == 16) {
    KeepSamples<uint16_t>(in, out, count, in_samples, out_samples);
  } else {
    KeepSamples<uint8_t>(in, out, count, in_samples, out_samples);
  }
}

// Grey stored as "0 is white", and colour premultiplied by alpha, become the
// engine's plain forms.
template <typename Sample>
void Normalise(TImageBuffer& image, bool invert, bool premultiplied) {
  constexpr uint32_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  const TPixelFormat& format = image.Format();
  const int channels = format.Channels();
  const int colour = format.grey ? 1 : 3;
  for (int y = 0; y < image.Height(); ++y) {
    auto* p = reinterpret_cast<Sample*>(image.Row(y));
    for (int x = 0; x < image.Width(); ++x, p += channels) {
      if (invert) {
        // In 8 bits, a stored 200 becomes 55.
        for (int c = 0; c < colour; ++c) p[c] = static_cast<Sample>(kMax - p[c]);
      }
      if (premultiplied) {
        const uint32_t a = p[colour];
        for (int c = 0; c < colour; ++c) {
          // Division by alpha, rounded to nearest: colour 64 with alpha 128 gives (64 * 255 + 64)
          // / 128 = 128. The cap handles files whose colour exceeds alpha, and alpha 0 has no
          // colour to recover, so it gives 0. For 16 bits the largest sum, 65535 * 65535 + 32767,
          // still fits in 32 unsigned bits.
          p[c] = a == 0 ? 0 : static_cast<Sample>(std::min<uint32_t>(kMax, (p[c] * kMax + a / 2) / a));
        }
      }
    }
  }
}

}  // namespace

// Looks at four bytes without consulting the length, so the caller must supply at least that many.
bool TTiffCodec::IsSignature(const uint8_t* head, size_t) const {
  // Classic TIFF (42) and BigTIFF (43), both byte orders.
  const bool intel = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
  const bool motorola = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
  return intel || motorola;
}

std::unique_ptr<TImageBuffer> TTiffCodec::DecodeBytes(const uint8_t* data, size_t size) {
  TTiffMessages messages{};
  TMemoryFile file{data, size, 0};
  // Upper limit for a single libtiff allocation, so that sizes claimed by a damaged file cannot
  // ask for any amount of memory. It is 256 MiB or 8 bytes for each permitted pixel, whichever is
  // more; 8 bytes hold four 16-bit samples.
  const int64_t max_alloc = std::max<int64_t>(int64_t{256} << 20, MaxPixels() * 8);
  // "m": no memory mapping, the data is in memory already.
  TIFF* tif = OpenTiff("rm", &file, true, messages, max_alloc);
  if (tif == nullptr) ThrowTiff(messages, "Cannot read TIFF file");
  TTiffCloser closer{tif};

  uint32_t width = 0;
  uint32_t height = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) {
    ThrowTiff(messages, "TIFF file without image size");
  }
  // Done before any buffer is sized from these numbers, as they come straight from the file.
  CheckImageSize(width, height);

  uint16_t depth = 1;
  uint16_t samples = 1;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t sample_format = SAMPLEFORMAT_UINT;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  uint16_t photometric = 0;
  uint16_t extra_count = 0;
  // Points into memory owned by the TIFF handle; it is not freed here.
  uint16_t* extra_types = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &depth);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sample_format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
  // This tag has no default in libtiff, so a missing one is guessed from the sample count: three
  // or more samples mean RGB, fewer mean grey.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) {
    photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }

  QByteArray icc;
  uint32_t icc_size = 0;
  void* icc_data = nullptr;
  // A CMYK profile would describe the wrong colours once the pixels are RGB.
  if (photometric != PHOTOMETRIC_SEPARATED && TIFFGetField(tif, TIFFTAG_ICCPROFILE, &icc_size, &icc_data) &&
      icc_data != nullptr && icc_size > 0) {
    // Copied, because icc_data belongs to the TIFF handle, which is closed before the image is
    // used by the caller.
    icc = QByteArray(static_cast<const char*>(icc_data), static_cast<qsizetype>(icc_size));
  }

  const bool grey_photometric = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  // Palette, CMYK and other kinds also get 1 here, but they fail the test for `native` below, so
  // the value is used for grey and RGB alone.
  const int colour = photometric == PHOTOMETRIC_RGB ? 3 : 1;
  const bool tiled = TIFFIsTiled(tif) != 0;
  // Files with dozens of extra samples are left to the RGBA reader too, so
  // the row and tile buffers here stay proportional to the image.
  const bool native = (depth == 8 || depth == 16) && sample_format == SAMPLEFORMAT_UINT &&
                      (grey_photometric || photometric == PHOTOMETRIC_RGB) && samples >= colour && samples <= 8 &&
                      !(tiled && planar == PLANARCONFIG_SEPARATE);

  std::unique_ptr<TImageBuffer> image;
  if (native) {
    // The first extra sample is alpha when it says so; unspecified extra
    // samples are data of unknown meaning and are dropped.
    const bool has_alpha = samples > colour && extra_count >= 1 && extra_types != nullptr &&
                           (extra_types[0] == EXTRASAMPLE_ASSOCALPHA || extra_types[0] == EXTRASAMPLE_UNASSALPHA);
    const bool premultiplied = has_alpha && extra_types[0] == EXTRASAMPLE_ASSOCALPHA;
    // Samples kept per pixel, as opposed to `samples` in the file. A 16-bit RGB file with one
    // unspecified extra sample has samples 4 and kept 3, so 8 bytes per pixel are read and 6
    // stored.
    const int kept = colour + (has_alpha ? 1 : 0);
    const size_t sample_bytes = depth / 8;
    image = std::make_unique<TImageBuffer>(static_cast<int>(width), static_cast<int>(height),
                                           TPixelFormat{depth, colour == 1, has_alpha});
    const uint64_t pixel_bytes = sample_bytes * samples;

    if (tiled) {
      uint32_t tile_width = 0;
      uint32_t tile_height = 0;
      if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_width) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_height)) {
        ThrowTiff(messages, "TIFF file without tile size");
      }
      CheckImageSize(tile_width, tile_height);
      const uint64_t tile_row_bytes = uint64_t{tile_width} * pixel_bytes;
      // The copying below relies on tightly packed rows of exactly this length. A 256 x 256 tile
      // of 8-bit RGB must be 256 * 3 * 256 = 196608 bytes; any other figure means a layout this
      // code would misread.
      if (TIFFTileSize64(tif) != tile_row_bytes * tile_height) ThrowTiff(messages, "Unsupported TIFF tile layout");
      if (tile_row_bytes * tile_height > static_cast<uint64_t>(max_alloc)) ThrowTiff(messages, "TIFF tile too large");
      std::vector<uint8_t> tile(tile_row_bytes * tile_height);
      for (uint32_t ty = 0; ty < height; ty += tile_height) {
        for (uint32_t tx = 0; tx < width; tx += tile_width) {
          if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) ThrowTiff(messages, "Cannot read TIFF tile");
          // Tiles at the right and bottom edges are stored in full size, but only the part inside
          // the image is copied. With width 300 and tiles of 256, the second tile gives 300 - 256
          // = 44 columns.
          const uint32_t rows = std::min(tile_height, height - ty);
          const uint32_t columns = std::min(tile_width, width - tx);
          for (uint32_t r = 0; r < rows; ++r) {
            KeepSamples(tile.data() + r * tile_row_bytes,
                        image->Row(static_cast<int>(ty + r)) + size_t{tx} * kept * sample_bytes, columns, samples,
                        kept, depth);
          }
        }
      }
    } else if (planar == PLANARCONFIG_CONTIG) {
      if (TIFFScanlineSize64(tif) != uint64_t{width} * pixel_bytes) ThrowTiff(messages, "Unsupported TIFF layout");
      // When no sample is dropped, file and image pixels have the same layout and libtiff decodes
      // straight into the image row; otherwise each line passes through a buffer.
      const bool direct = samples == kept;
      std::vector<uint8_t> line(direct ? 0 : static_cast<size_t>(uint64_t{width} * pixel_bytes));
      for (uint32_t y = 0; y < height; ++y) {
        uint8_t* target = direct ? image->Row(static_cast<int>(y)) : line.data();
        if (TIFFReadScanline(tif, target, y, 0) < 0) ThrowTiff(messages, "Cannot read TIFF scanline");
        if (!direct) KeepSamples(line.data(), image->Row(static_cast<int>(y)), width, samples, kept, depth);
      }
    } else {
      // One plane per sample: read each plane top to bottom, since
      // compressed strips can only be read forward.
      if (TIFFScanlineSize64(tif) != uint64_t{width} * sample_bytes) ThrowTiff(messages, "Unsupported TIFF layout");
      std::vector<uint8_t> line(static_cast<size_t>(uint64_t{width} * sample_bytes));
      // Planes after the kept ones are never read.
      for (int sample = 0; sample < kept; ++sample) {
        for (uint32_t y = 0; y < height; ++y) {
          if (TIFFReadScanline(tif, line.data(), y, static_cast<uint16_t>(sample)) < 0) {
            ThrowTiff(messages, "Cannot read TIFF scanline");
          }
          // Start of this sample within the first pixel; later pixels follow at steps of the whole
          // pixel. In 8-bit RGB, sample 1 of pixel 2 lands at byte 2 * 3 + 1 = 7.
          uint8_t* row = image->Row(static_cast<int>(y)) + sample * sample_bytes;
          for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(row + size_t{x} * kept * sample_bytes, line.data() + size_t{x} * sample_bytes, sample_bytes);
          }
        }
      }
    }
    const bool invert = photometric == PHOTOMETRIC_MINISWHITE;
    if (invert || premultiplied) {
      if (depth == 16) {
        Normalise<uint16_t>(*image, invert, premultiplied);
      } else {
        Normalise<uint8_t>(*image, invert, premultiplied);
      }
    }
  } else {
    // Everything else through libtiff's RGBA reader, in bands so that only
    // a few rows of 32-bit pixels exist beside the image.
    char message[1024] = {};
    // Unlike the other libtiff calls, this one and TIFFRGBAImageBegin put their reason into the
    // buffer passed in, so the exception is built from that and not from `messages`.
    if (!TIFFRGBAImageOK(tif, message)) throw EImageError(QString::fromLocal8Bit(message));
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageBegin(&reader, tif, 1, message)) throw EImageError(QString::fromLocal8Bit(message));
    // Frees the reader's tables even when a band fails to decode. Its scope ends inside this
    // branch, so it runs before the TIFF handle is closed.
    struct TReaderEnd {
      TIFFRGBAImage* reader;
      ~TReaderEnd() { TIFFRGBAImageEnd(reader); }
    } reader_end{&reader};
    // Rows in file order; the orientation is applied below like for the
    // native layouts.
    reader.req_orientation = reader.orientation;
    orientation = reader.orientation;
    const bool has_alpha = reader.alpha != 0;
    image = std::make_unique<TImageBuffer>(static_cast<int>(width), static_cast<int>(height),
                                           TPixelFormat{8, grey_photometric, has_alpha});
    // Rows per band, aiming at 4 MiB of raster: a width of 1000 gives 1048, cut to 64; a width of
    // 100000 gives 10. Widths above 1048576 would give 0, which the lower bound raises to 1 so
    // that the loop advances.
    const uint32_t band = static_cast<uint32_t>(std::clamp<uint64_t>((uint64_t{4} << 20) / (uint64_t{width} * 4), 1, 64));
    std::vector<uint32_t> raster(size_t{width} * band);
    const int channels = image->Format().Channels();
    for (uint32_t row = 0; row < height; row += band) {
      const uint32_t rows = std::min(band, height - row);
      // Tells the reader where the band starts; without it each call would deliver the top rows
      // again.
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
            // Same rounded division as in Normalise, with 255 as the maximum.
            for (uint32_t& c : rgb) c = a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
          }
          if (grey_photometric) {
            // For grey input the three colours are equal, so red alone is enough.
            out[0] = static_cast<uint8_t>(rgb[0]);
          } else {
            out[0] = static_cast<uint8_t>(rgb[0]);
            out[1] = static_cast<uint8_t>(rgb[1]);
            out[2] = static_cast<uint8_t>(rgb[2]);
          }
          // Alpha is the last channel: index 1 for grey, 3 for colour.
          if (has_alpha) out[channels - 1] = static_cast<uint8_t>(a);
        }
      }
    }
  }
  image->icc_profile = icc;
  // Comes after all pixels are in place, since both paths fill the image in the row order of the
  // file.
  ApplyImageOrientation(image, orientation);
  return image;
}

// Writes at the stream's current position and needs a stream that can seek, because libtiff
// returns to earlier offsets to fill them in. The image itself is not changed.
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
  // The chain stops at the first field that is refused. Compression must precede the predictor, a
  // tag libtiff knows only once the Deflate codec is chosen. TIFFSetField is variadic, so the
  // casts make sure each value has the type libtiff reads. As an example of the strip height, 1000
  // pixels of 8-bit RGB take 3000 bytes a row, giving 262144 / 3000 = 87 rows.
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
    // Declares that colour is not multiplied by alpha, matching the form the decoder produces;
    // without the tag a reader could not tell the additional sample is alpha.
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), extra);
  }
  if (ok && !image.icc_profile.isEmpty()) {
    ok = TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(image.icc_profile.size()),
                      image.icc_profile.constData());
  }
  if (!ok) ThrowTiff(messages, "Cannot set TIFF fields");

  // The predictor differences the row in place, so libtiff gets a copy.
  std::vector<uint8_t> line(image.RowBytes());
  // Rows go out in ascending order because compressed strips are written sequentially.
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(line.data(), image.Row(static_cast<int>(y)), line.size());
    if (TIFFWriteScanline(tif, line.data(), y, 0) < 0 || file.failed) ThrowTiff(messages, "Cannot write TIFF data");
  }
  // The directory holds the tags and the strip offsets, which are complete only after the last
  // row. The failed flag is checked again since this call also writes out data libtiff still had
  // buffered.
  if (!TIFFWriteDirectory(tif) || file.failed) ThrowTiff(messages, "Cannot write TIFF data");
}
