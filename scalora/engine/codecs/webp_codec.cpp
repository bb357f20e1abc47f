/*
 * Reads and writes WebP through libwebp, turning every library failure into an EImageError.
 * Decoding checks the bitstream header, opens a demuxer for canvas size and flags, checks the
 * size, then takes either the animation path or the still path before adding the ICC profile and
 * EXIF orientation. Encoding exports the image to packed 8-bit rows, compresses them into memory,
 * wraps the result in a container if there is a profile, and writes to the stream last. An
 * encoding or profile failure therefore leaves the stream untouched.
 */
#include "codecs/webp_codec.h"

#include <QIODevice>
#include <cstring>
#include <memory>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "image_error.h"
#include "codecs/image_orientation.h"

namespace {

// The deleters let unique_ptr release libwebp handles on every exit, including the throws between
// creation and the end of a function.
struct TWebpDemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct TWebpAnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
struct TWebpMuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

QString WebpStatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA: return QStringLiteral("WebP file is truncated");
    case VP8_STATUS_OUT_OF_MEMORY: return QStringLiteral("Out of memory");
    case VP8_STATUS_UNSUPPORTED_FEATURE: return QStringLiteral("Unsupported WebP feature");
    default: return QStringLiteral("WebP file is damaged");
  }
}

QString WebpEncodeErrorText(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return QStringLiteral("Out of memory");
    case VP8_ENC_ERROR_BAD_DIMENSION: return QStringLiteral("Image size not supported by WebP");
    case VP8_ENC_ERROR_FILE_TOO_BIG: return QStringLiteral("Image too large for a WebP file");
    default: return QStringLiteral("WebP encoding failed (%1)").arg(static_cast<int>(error));
  }
}

// Returns the first chunk with this fourcc, or an empty array if there is none. The iterator
// points into the file data, so the bytes are copied before it is released and the result may
// outlive the demuxer.
QByteArray WebpChunk(const WebPDemuxer* demux, const char* fourcc) {
  QByteArray bytes;
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk) != 0) {
    bytes = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), static_cast<qsizetype>(chunk.chunk.size));
  }
  WebPDemuxReleaseChunkIterator(&chunk);
  return bytes;
}

// The first frame of an animation, composed on the canvas as a viewer
// shows it; alpha only when that picture is not opaque.
std::unique_ptr<TImageBuffer> DecodeWebpFirstFrame(const WebPData& data, int width, int height) {
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) throw EImageError(QStringLiteral("WebP library mismatch"));
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, TWebpAnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  // The canvas belongs to the decoder and is valid while the decoder lives, so its pixels must be
  // copied into the image before this function returns.
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!decoder || WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0 || canvas == nullptr) {
    throw EImageError(QStringLiteral("WebP animation is damaged or truncated"));
  }
  const size_t stride = static_cast<size_t>(width) * 4;
  bool opaque = true;
  // Alpha is every fourth byte starting at 3: a canvas 2 wide and 1 high has stride 8, so bytes 3
  // and 7 are tested. The loop stops at the first value other than 255.
  for (size_t i = 3; i < stride * static_cast<size_t>(height) && opaque; i += 4) opaque = canvas[i] == 255;
  auto image = std::make_unique<TImageBuffer>(width, height, TPixelFormat{8, false, !opaque});
  if (opaque) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* in = canvas + static_cast<size_t>(y) * stride;
      uint8_t* out = image->Row(y);
      // Drops the alpha byte of each pixel: pixel 2 is read from offset 8 and written to offset 6.
      for (int x = 0; x < width; ++x) std::memcpy(out + x * 3, in + x * 4, 3);
    }
  } else {
    ImportInterleavedRows(canvas, stride, *image);
  }
  return image;
}

std::unique_ptr<TImageBuffer> DecodeWebpStill(const uint8_t* data, size_t size, int width, int height, bool alpha) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) throw EImageError(QStringLiteral("WebP library mismatch"));
  // libwebp's own buffer: memory it takes but never writes stays untouched,
  // so a header that claims far more than the data paints costs little.
  config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
  const VP8StatusCode status = WebPDecode(data, size, &config);
  // Takes charge of the buffer before the status is looked at, so both throws below free it too.
  // It frees the pixel memory, not the config on the stack.
  const std::unique_ptr<WebPDecBuffer, void (*)(WebPDecBuffer*)> output(&config.output, WebPFreeDecBuffer);
  if (status != VP8_STATUS_OK) throw EImageError(WebpStatusText(status));
  // The caller's size comes from the container canvas, this one from the decoded picture. They
  // must agree, because the import below fills an image of the canvas size from this buffer.
  if (config.output.width != width || config.output.height != height) {
    throw EImageError(QStringLiteral("WebP image size differs from its header"));
  }
  auto image = std::make_unique<TImageBuffer>(width, height, TPixelFormat{8, false, alpha});
  ImportInterleavedRows(config.output.u.RGBA.rgba, static_cast<size_t>(config.output.u.RGBA.stride), *image);
  return image;
}

}  // namespace

bool TWebpCodec::IsSignature(const uint8_t* head, size_t size) const {
  // Bytes 4 to 7 hold the RIFF length and are not compared. The size test comes first so that
  // neither memcmp reads past a short head.
  return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

std::unique_ptr<TImageBuffer> TWebpCodec::DecodeBytes(const uint8_t* data, size_t size) {
  // Runs ahead of the demuxer because it gives a status that can be put into words, while
  // WebPDemux just returns null.
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data, size, &features);
  if (status != VP8_STATUS_OK) throw EImageError(WebpStatusText(status));
  // The demuxer refers to these bytes without copying them, so data must stay valid until the
  // chunks have been read.
  const WebPData whole{data, size};
  const std::unique_ptr<WebPDemuxer, TWebpDemuxDeleter> demux(WebPDemux(&whole));
  if (!demux) throw EImageError(QStringLiteral("WebP file is damaged or truncated"));
  const int width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  const int height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  const uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
  const bool animated = (flags & ANIMATION_FLAG) != 0;
  const bool alpha = animated || features.has_alpha != 0;
  // The library's buffers (two canvases for an animation) and the image
  // each hold the picture once.
  CheckImageSize(width, height, animated ? 3 * 4 : 2 * (alpha ? 4 : 3));

  std::unique_ptr<TImageBuffer> image =
      animated ? DecodeWebpFirstFrame(whole, width, height) : DecodeWebpStill(data, size, width, height, alpha);
  if ((flags & ICCP_FLAG) != 0) image->icc_profile = WebpChunk(demux.get(), "ICCP");
  if ((flags & EXIF_FLAG) != 0) {
    const QByteArray exif = WebpChunk(demux.get(), "EXIF");
    ApplyImageOrientation(image, ReadExifBlockOrientation(reinterpret_cast<const uint8_t*>(exif.constData()),
                                                          static_cast<size_t>(exif.size())));
  }
  return image;
}

void TWebpCodec::Encode(const TImageBuffer& image, QIODevice& stream) {
  if (image.Width() > WEBP_MAX_DIMENSION || image.Height() > WEBP_MAX_DIMENSION) {
    throw EImageError(QStringLiteral("Image too large for WebP (%1 x %2; at most %3 x %3)")
                          .arg(image.Width())
                          .arg(image.Height())
                          .arg(WEBP_MAX_DIMENSION));
  }
  WebPConfig config;
  if (WebPConfigInit(&config) == 0) throw EImageError(QStringLiteral("WebP library mismatch"));
  // Quality 100 and above switches to lossless; 99 is still lossy, with quality 99.
  if (quality_ >= 100) {
    // "Best": every pixel kept, the colour under transparent pixels too.
    config.lossless = 1;
    config.exact = 1;
    config.quality = 75;  // the effort of the lossless search, libwebp's default
  } else {
    config.quality = static_cast<float>(quality_);
  }
  config.method = 4;
  if (WebPValidateConfig(&config) == 0) throw EImageError(QStringLiteral("Invalid WebP settings"));

  const bool alpha = image.Format().alpha;
  const int channels = alpha ? 4 : 3;
  // Rows are packed without padding. The dimension limit above keeps the stride within int for the
  // casts below: 16383 * 4 = 65532.
  const size_t stride = static_cast<size_t>(image.Width()) * static_cast<size_t>(channels);
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(image.Height()));
  ExportInterleavedRows(image, TInterleavedRows{pixels.data(), stride, 8, alpha});

  WebPPicture picture;
  if (WebPPictureInit(&picture) == 0) throw EImageError(QStringLiteral("WebP library mismatch"));
  picture.width = image.Width();
  picture.height = image.Height();
  // Keeps the imported pixels as ARGB. Importing to YUV instead would lose colour detail before
  // the lossless mode saw it.
  picture.use_argb = 1;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const int imported = alpha ? WebPPictureImportRGBA(&picture, pixels.data(), static_cast<int>(stride))
                             : WebPPictureImportRGB(&picture, pixels.data(), static_cast<int>(stride));
  const bool encoded = imported != 0 && WebPEncode(&config, &picture) != 0;
  // A failed import never reaches WebPEncode, so it is reported as out of memory instead of using
  // the picture's code.
  const WebPEncodingError error = imported != 0 ? picture.error_code : VP8_ENC_ERROR_OUT_OF_MEMORY;
  WebPPictureFree(&picture);
  // Takes ownership only now because the writer may reallocate its memory as it grows. Output left
  // by a failed encode is freed as well.
  std::unique_ptr<uint8_t, void (*)(uint8_t*)> written(writer.mem, [](uint8_t* mem) { WebPFree(mem); });
  if (!encoded) throw EImageError(WebpEncodeErrorText(error));

  // A view that owns nothing: it points at the writer's memory, or later at the assembled file.
  WebPData file{writer.mem, writer.size};
  WebPData assembled{nullptr, 0};
  if (!image.icc_profile.isEmpty()) {
    const std::unique_ptr<WebPMux, TWebpMuxDeleter> mux(WebPMuxNew());
    const WebPData icc{reinterpret_cast<const uint8_t*>(image.icc_profile.constData()),
                       static_cast<size_t>(image.icc_profile.size())};
    // The 0 arguments tell the mux not to copy, so file and icc must stay alive until
    // WebPMuxAssemble has built its own buffer. That buffer is separate from the mux and survives
    // the end of this block.
    if (!mux || WebPMuxSetImage(mux.get(), &file, 0) != WEBP_MUX_OK ||
        WebPMuxSetChunk(mux.get(), "ICCP", &icc, 0) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
      WebPDataClear(&assembled);
      throw EImageError(QStringLiteral("Cannot add the colour profile to the WebP file"));
    }
    file = assembled;
  }
  // A short write counts as failure, as does -1.
  const bool ok = stream.write(reinterpret_cast<const char*>(file.bytes), static_cast<qint64>(file.size)) ==
                  static_cast<qint64>(file.size);
  // Comes before the throw so the assembled file is freed either way; without a profile it is
  // empty and this does nothing.
  WebPDataClear(&assembled);
  if (!ok) throw EImageError(QStringLiteral("Cannot write WebP data: %1").arg(stream.errorString()));
}
