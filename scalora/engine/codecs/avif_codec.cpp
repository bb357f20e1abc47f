/*
 * Reads and writes AVIF pictures through libavif, converting between its YUV planes and the rows
 * of a TImageBuffer. Decoding parses the header, checks the size, decodes one picture, converts it
 * to RGB, copies colour data and finally turns the image upright. Encoding takes the reverse path,
 * with quality_ choosing the chroma format, matrix and quantizer. Failures on both paths leave as
 * EImageError, and the owning wrappers below release libavif's objects while it propagates.
 */
#include "codecs/avif_codec.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include <avif/avif.h>

#include "codecs/heic_codec.h"
#include "image_error.h"
#include "codecs/image_orientation.h"

namespace {

// These deleters let unique_ptr hold libavif's C objects, which must go back through the library's
// own destroy functions.
struct TAvifDecoderDeleter {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
struct TAvifEncoderDeleter {
  void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct TAvifImageDeleter {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};

// Frees the pixels of an avifRGBImage on every way out.
struct TAvifRgbPixels {
  // Zeroed, so the destructor finds a null pixel pointer and frees nothing if an exception comes
  // before the allocation.
  avifRGBImage rgb{};
  TAvifRgbPixels() = default;
  // A copy would share the pixel pointer and free it twice.
  TAvifRgbPixels(const TAvifRgbPixels&) = delete;
  TAvifRgbPixels& operator=(const TAvifRgbPixels&) = delete;
  ~TAvifRgbPixels() { avifRGBImageFreePixels(&rgb); }
};

// Builds "what: result text" and adds the library's detail in brackets when there is one. diag
// belongs to the decoder or encoder, so that object must still be alive at the call.
[[noreturn]] void AvifFail(const char* what, avifResult result, const avifDiagnostics& diag) {
  QString message = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(avifResultToString(result)));
  if (diag.error[0] != '\0') message += QStringLiteral(" (") + QString::fromUtf8(diag.error) + QLatin1Char(')');
  throw EImageError(message);
}

// hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
// thread.
int AvifThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)); }

// The EXIF orientation value that makes the same turn as the file's
// rotation (anticlockwise quarter turns) followed by its mirror.
int AvifTransformOrientation(const avifImage& image) {
  // The mask keeps the angle within the four columns of the table.
  const int turns = (image.transformFlags & AVIF_TRANSFORM_IROT) != 0 ? image.irot.angle & 3 : 0;
  // Rows are the mirror, columns the quarter turns. One turn without a mirror gives 8; one turn
  // followed by mode 0 gives row 1, column 1, which is 5.
  static constexpr int kTurned[3][4] = {
      {1, 8, 3, 6},  // no mirror
      {4, 5, 2, 7},  // mode 0: top and bottom exchanged
      {2, 7, 4, 5},  // mode 1: left and right exchanged
  };
  const int mirror = (image.transformFlags & AVIF_TRANSFORM_IMIR) != 0 ? 1 + (image.imir.mode & 1) : 0;
  return kTurned[mirror][turns];
}

}  // namespace

// Maps quality 1 to 100 onto AV1's quantizer range, where 0 is best and 63 worst. 100 gives 0, 1
// gives 63, and 50 gives 63 * 50 / 99 = 31.8, rounded to 32. Values outside the range are clamped
// first.
int AvifQuantizer(int factor) {
  const int clamped = std::clamp(factor, 1, 100);
  return static_cast<int>(std::lround(63.0 * (100 - clamped) / 99.0));
}

size_t TAvifCodec::SignatureSize() const { return kFileTypeHeadSize; }

bool TAvifCodec::IsSignature(const uint8_t* head, size_t size) const {
  // "avif" marks still pictures and "avis" image sequences; either brand is enough.
  return HasFileTypeBrand(head, size, {"avif", "avis"});
}

std::unique_ptr<TImageBuffer> TAvifCodec::DecodeBytes(const uint8_t* data, size_t size) {
  const std::unique_ptr<avifDecoder, TAvifDecoderDeleter> decoder(avifDecoderCreate());
  if (!decoder) throw EImageError(QStringLiteral("Out of memory"));
  decoder->maxThreads = AvifThreads();
  // Files from older encoders lack boxes the strict checks insist on; what
  // matters for reading them is that the pictures decode.
  decoder->strictFlags = AVIF_STRICT_DISABLED;
  decoder->ignoreXMP = AVIF_TRUE;
  // The minimum is taken in 64 bits, so a large MaxPixels() is not cut off by the cast to 32.
  decoder->imageSizeLimit = static_cast<uint32_t>(std::min<int64_t>(MaxPixels(), AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
  // libavif reads from data without copying it, so the bytes must stay valid until decoding is
  // over.
  avifResult result = avifDecoderSetIOMemory(decoder.get(), data, size);
  if (result == AVIF_RESULT_OK) result = avifDecoderParse(decoder.get());
  if (result != AVIF_RESULT_OK) AvifFail("Cannot read AVIF file", result, decoder->diag);

  const avifImage& header = *decoder->image;
  const bool alpha = decoder->alphaPresent != 0;
  // 10 and 12 bit pictures are widened to 16 bits per channel.
  const int depth = header.depth > 8 ? 16 : 8;
  // Parsing has read only the headers, so an oversized picture is refused before its pixels are
  // decoded. The last argument is bytes per pixel for three copies: 3 * 3 * 8 / 8 = 9 for opaque 8
  // bit, 3 * 4 * 16 / 8 = 24 for deep with alpha.
  const int channels = alpha ? 4 : 3;
  // The decoder's planes, the converted rows and the image.
  CheckImageSize(header.width, header.height, 3 * channels * depth / 8);

  // Called once, so an image sequence yields its first picture.
  result = avifDecoderNextImage(decoder.get());
  if (result != AVIF_RESULT_OK) AvifFail("Cannot decode AVIF image", result, decoder->diag);
  const avifImage& frame = *decoder->image;
  if (frame.width != header.width || frame.height != header.height) {
    throw EImageError(QStringLiteral("AVIF image size differs from its header"));
  }
  TAvifRgbPixels pixels;
  // Takes size and depth from the frame, so the depth and format chosen below must be set after
  // it. The allocation in turn depends on both.
  avifRGBImageSetDefaults(&pixels.rgb, &frame);
  pixels.rgb.depth = static_cast<uint32_t>(depth);
  pixels.rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
  avifRGBImageAllocatePixels(&pixels.rgb);
  result = avifImageYUVToRGB(&frame, &pixels.rgb);
  if (result != AVIF_RESULT_OK) AvifFail("Cannot convert AVIF image", result, decoder->diag);

  auto image = std::make_unique<TImageBuffer>(static_cast<int>(frame.width), static_cast<int>(frame.height),
                                              TPixelFormat{depth, false, alpha});
  ImportInterleavedRows(pixels.rgb.pixels, pixels.rgb.rowBytes, *image);
  if (frame.icc.size > 0) {
    image->icc_profile =
        QByteArray(reinterpret_cast<const char*>(frame.icc.data), static_cast<qsizetype>(frame.icc.size));
  }
  image->cicp = TCicp{frame.colorPrimaries, frame.transferCharacteristics};
  // The file's own rotation or mirror takes precedence and the EXIF value is read only when
  // neither is present, so a picture carrying both is not turned twice.
  const int orientation = (frame.transformFlags & (AVIF_TRANSFORM_IROT | AVIF_TRANSFORM_IMIR)) != 0
                              ? AvifTransformOrientation(frame)
                              : ReadExifBlockOrientation(frame.exif.data, frame.exif.size);
  ApplyImageOrientation(image, orientation);
  return image;
}

void TAvifCodec::Encode(const TImageBuffer& image, QIODevice& stream) {
  // From 100 up, three settings change together: 4:4:4 chroma, the identity matrix and, through
  // AvifQuantizer, quantizer 0. The identity matrix stores RGB directly in the planes, so it
  // cannot be combined with the reduced chroma of 4:2:0.
  const bool lossless = quality_ >= 100;
  const bool alpha = image.Format().alpha;
  // Anything above 8 bits per channel is handed over as 16 bit rows and stored with 10 bits.
  const bool deep = image.Format().bit_depth > 8;
  const std::unique_ptr<avifImage, TAvifImageDeleter> picture(
      avifImageCreate(static_cast<uint32_t>(image.Width()), static_cast<uint32_t>(image.Height()), deep ? 10 : 8,
                      lossless ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420));
  if (!picture) throw EImageError(QStringLiteral("Out of memory"));
  picture->yuvRange = AVIF_RANGE_FULL;
  picture->matrixCoefficients = lossless ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;
  if (!image.icc_profile.isEmpty()) {
    avifImageSetProfileICC(picture.get(), reinterpret_cast<const uint8_t*>(image.icc_profile.constData()),
                           static_cast<size_t>(image.icc_profile.size()));
  }
  // Without specified values libavif's defaults stay in place.
  if (image.cicp.IsSpecified()) {
    picture->colorPrimaries = image.cicp.primaries;
    picture->transferCharacteristics = image.cicp.transfer;
  }

  TAvifRgbPixels pixels;
  avifRGBImageSetDefaults(&pixels.rgb, picture.get());
  pixels.rgb.depth = deep ? 16 : 8;
  pixels.rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
  avifRGBImageAllocatePixels(&pixels.rgb);
  ExportInterleavedRows(image, TInterleavedRows{pixels.rgb.pixels, pixels.rgb.rowBytes, deep ? 16 : 8, alpha});
  // Created before the conversion because the error report below needs an encoder's diag.
  const std::unique_ptr<avifEncoder, TAvifEncoderDeleter> encoder(avifEncoderCreate());
  if (!encoder) throw EImageError(QStringLiteral("Out of memory"));
  avifResult result = avifImageRGBToYUV(picture.get(), &pixels.rgb);
  if (result != AVIF_RESULT_OK) AvifFail("Cannot convert image for AVIF", result, encoder->diag);

  encoder->maxThreads = AvifThreads();
  encoder->speed = kAvifEncoderSpeed;
  // Lets libavif divide larger pictures into tiles, which can be encoded in parallel by the
  // threads set above.
  encoder->autoTiling = AVIF_TRUE;
  const int quantizer = AvifQuantizer(quality_);
  // Equal minimum and maximum pin the quantizer to one value. Alpha gets the same one, so
  // transparency follows the quality setting too.
  encoder->minQuantizer = encoder->maxQuantizer = quantizer;
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
  avifRWData output = AVIF_DATA_EMPTY;
  result = avifEncoderWrite(encoder.get(), picture.get(), &output);
  // Placed before the result check so that a failed encode also releases its output. The deleter
  // frees the buffer inside the struct, not the struct, which lives on the stack.
  const std::unique_ptr<avifRWData, void (*)(avifRWData*)> written(&output, avifRWDataFree);
  if (result != AVIF_RESULT_OK) AvifFail("Cannot encode AVIF image", result, encoder->diag);
  // A short write counts as a failure, not just an error return of -1.
  if (stream.write(reinterpret_cast<const char*>(output.data), static_cast<qint64>(output.size)) !=
      static_cast<qint64>(output.size)) {
    throw EImageError(QStringLiteral("Cannot write AVIF data: %1").arg(stream.errorString()));
  }
}
