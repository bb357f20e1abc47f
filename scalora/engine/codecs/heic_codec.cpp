/*
 * Decodes the primary picture of a HEIF file held in memory and recognises such files by their
 * brands. DecodeBytes opens a context, checks the sizes the header states, limits what libheif may
 * allocate, and only then decodes to interleaved RGB or RGBA. The rows are copied into a
 * TImageBuffer, deep samples are stretched to 16 bits, and the colour description is attached.
 * Each libheif object is held by a unique_ptr, so an exception at a later step still releases it.
 */
#include "codecs/heic_codec.h"

#include <QIODevice>
#include <bit>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <memory>

#include <libheif/heif.h>

#include "image_error.h"
#include "translation_hook.h"

namespace {

// libheif's own limit for a side, which this codec only ever lowers.
constexpr int64_t kMaxCodedSide = 32768;

struct THeifContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct THeifHandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct THeifImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct THeifOptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// Turns a libheif error into an EImageError that starts with `what` and adds libheif's own text
// when there is some. Success returns silently, so calls can be wrapped directly.
void HeifCheck(const heif_error& error, const char* what) {
  if (error.code == heif_error_Ok) return;
  QString message = QLatin1String(what);
  if (error.message != nullptr && error.message[0] != '\0') {
    message += QStringLiteral(": ") + QString::fromUtf8(error.message);
  }
  throw EImageError(message);
}

// The CICP colour description of the decoded picture, or of the file when
// the picture carries none; unspecified when neither has one. libheif may
// hand over a profile together with an error (values it does not know), so
// whatever it hands over is freed.
TCicp HeifCicp(const heif_image_handle* handle, const heif_image* image) {
  // Takes ownership of nclx before looking at the error, so every return path frees it. On failure
  // cicp is left as it was, which lets the caller try the next source.
  auto read = [](heif_error error, heif_color_profile_nclx* nclx, TCicp& cicp) {
    const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> owned(
        nclx, heif_nclx_color_profile_free);
    if (error.code != heif_error_Ok || nclx == nullptr) return false;
    cicp = TCicp{static_cast<uint16_t>(nclx->color_primaries), static_cast<uint16_t>(nclx->transfer_characteristics)};
    return true;
  };
  TCicp cicp;
  heif_color_profile_nclx* nclx = nullptr;
  const heif_error from_image = heif_image_get_nclx_color_profile(image, &nclx);
  if (read(from_image, nclx, cicp)) return cicp;
  // The first profile has been freed by now; clearing the pointer keeps it from being freed again
  // if the next call sets nothing.
  nclx = nullptr;
  const heif_error from_file = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  // The result can be ignored: without a usable profile cicp keeps its default value.
  read(from_file, nclx, cicp);
  return cicp;
}

// A profile that is absent or cannot be read gives an empty array instead of an exception, so the
// picture still decodes without it.
QByteArray HeifIccProfile(const heif_image_handle* handle) {
  const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
  if (size == 0) return {};
  QByteArray profile(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) return {};
  return profile;
}

// Widens samples of `bits` significant bits, as libheif hands deep
// pictures over, to the full 16-bit range.
void WidenHeifSamples(TImageBuffer& image, int bits) {
  // Full-range samples need no work. A depth of zero or less gives no usable range, and zero would
  // make `top` 0 and the division below fail.
  if (bits >= 16 || bits <= 0) return;
  const uint32_t top = (1u << bits) - 1;
  // Counts samples, not pixels, so alpha is widened along with the colours.
  const size_t samples = image.RowBytes() / 2;
  for (int y = 0; y < image.Height(); ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image.Row(y));
    for (size_t i = 0; i < samples; ++i) {
      // A sample above the stated range would scale past 65535 and wrap in the cast, so it is
      // clamped first.
      const uint32_t v = std::min<uint32_t>(row[i], top);
      // Scales with rounding so that `top` lands exactly on 65535. At 10 bits `top` is 1023, and
      // 512 becomes (512 * 65535 + 511) / 1023 = 32800. Even at 15 bits the product fits in 32
      // bits.
      row[i] = static_cast<uint16_t>((v * 65535u + top / 2) / top);
    }
  }
}

}  // namespace

bool HasFileTypeBrand(const uint8_t* head, size_t size, std::initializer_list<const char*> brands) {
  if (size < 12 || std::memcmp(head + 4, "ftyp", 4) != 0) return false;
  const size_t box = (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | size_t{head[3]};
  // The search stops at the end of the box or of the bytes at hand, whichever comes first. With 36
  // bytes and a box of 24, only the brands at offsets 16 and 20 are compared.
  const size_t end = std::min(size, box);
  auto named = [&](size_t at) {
    for (const char* brand : brands) {
      if (std::memcmp(head + at, brand, 4) == 0) return true;
    }
    return false;
  };
  // The size check above covers bytes 8 to 11, so the major brand can be read whatever length the
  // box states.
  if (named(8)) return true;
  // Compatible brands follow the minor version.
  for (size_t at = 16; at + 4 <= end; at += 4) {
    if (named(at)) return true;
  }
  return false;
}

bool THeicCodec::IsSignature(const uint8_t* head, size_t size) const {
  return HasFileTypeBrand(head, size, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"});
}

// The context reads `data` without copying it, so the buffer must stay valid until this method
// returns. Locals are destroyed in reverse order, which releases the decoded image and the handle
// before the context.
std::unique_ptr<TImageBuffer> THeicCodec::DecodeBytes(const uint8_t* data, size_t size) {
  const std::unique_ptr<heif_context, THeifContextDeleter> context(heif_context_alloc());
  if (!context) throw EImageError(QStringLiteral("Out of memory"));
  HeifCheck(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr), "Cannot read HEIF file");
  heif_image_handle* raw_handle = nullptr;
  HeifCheck(heif_context_get_primary_image_handle(context.get(), &raw_handle), "HEIF file has no primary image");
  const std::unique_ptr<heif_image_handle, THeifHandleDeleter> handle(raw_handle);

  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
  const int depth = bits > 8 ? 16 : 8;
  const int channels = alpha ? 4 : 3;
  // The picture before and after its turn, the converted rows and the image.
  CheckImageSize(heif_image_handle_get_ispe_width(handle.get()), heif_image_handle_get_ispe_height(handle.get()),
                 3 * channels * depth / 8);
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  // These are the sizes after libheif's crop and rotation, which can differ from the stored ones
  // checked above. A 10-bit picture with alpha counts 3 * 4 * 16 / 8 = 24 bytes per pixel.
  CheckImageSize(width, height, 3 * channels * depth / 8);
  // libheif allocates a grid's whole canvas of tiles and every coded
  // picture at its coded size; both exceed the picture by at most one tile
  // or block per side in a sound file, and a file that claims more is
  // refused before those allocations.
  const int64_t longest = std::max<int64_t>(
      {width, height, heif_image_handle_get_ispe_width(handle.get()), heif_image_handle_get_ispe_height(handle.get())});
  // Must come before heif_decode_image to have effect there. The limit is twice the longest side,
  // kept between 64 and kMaxCodedSide: 4000 gives 8000, 20 gives 64 and 20000 gives 32768.
  heif_context_set_maximum_image_size_limit(
      context.get(), static_cast<int>(std::min<int64_t>(kMaxCodedSide, std::max<int64_t>(64, 2 * longest))));

  // Deep samples are requested in host byte order, because the copied rows are later read as
  // uint16_t without swapping.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  heif_chroma chroma;
  if (depth == 8) {
    chroma = alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  } else if (kLittle) {
    chroma = alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE;
  } else {
    chroma = alpha ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RRGGBB_BE;
  }
  const std::unique_ptr<heif_decoding_options, THeifOptionsDeleter> options(heif_decoding_options_alloc());
  heif_image* raw_image = nullptr;
  HeifCheck(heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, chroma, options.get()),
            "Cannot decode HEIF image");
  const std::unique_ptr<heif_image, THeifImageDeleter> decoded(raw_image);
  // The copy below takes its row count and row length from width and height, so a smaller decoded
  // plane would be read past its end.
  if (heif_image_get_width(decoded.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(decoded.get(), heif_channel_interleaved) != height) {
    throw EImageError(QStringLiteral("HEIF image size differs from its header"));
  }
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  if (pixels == nullptr || stride <= 0) throw EImageError(QStringLiteral("HEIF image has no pixels"));

  auto image = std::make_unique<TImageBuffer>(width, height, TPixelFormat{depth, false, alpha});
  // A longer stride is just padding and is skipped by the copy; a shorter one would make each
  // row's copy run into the next and the last one past the plane.
  if (static_cast<size_t>(stride) < image->RowBytes()) throw EImageError(QStringLiteral("Unsupported HEIF layout"));
  ImportInterleavedRows(pixels, static_cast<size_t>(stride), *image);
  if (depth == 16) {
    // The range is the number of significant bits, not the 16 bits each sample occupies in
    // storage.
    WidenHeifSamples(*image, heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved));
  }
  image->icc_profile = HeifIccProfile(handle.get());
  image->cicp = HeifCicp(handle.get(), decoded.get());
  return image;
}

void THeicCodec::Encode(const TImageBuffer&, QIODevice&) {
  throw EImageError(
      FormatText(TranslateText("uimagetools.sformatcannotbesaved", "Images cannot be saved in the %s format"),
                 {QStringLiteral("HEIC")}));
}
