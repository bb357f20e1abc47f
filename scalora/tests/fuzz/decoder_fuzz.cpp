// One decoder fed with the fuzzer's bytes, compiled once per format
// (SCALORA_FUZZ_BMP, ..._GIF, ..._PNG, ..._JPEG, ..._TIFF, ..._WEBP, ..._AVIF,
// ..._HEIC). A decoder may refuse the input with EImageError; anything else
// (a crash, a sanitizer report, a leak, memory beyond the fuzzer's limit) is
// a finding.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "codecs/graphic.h"
#include "image_error.h"

#if defined(SCALORA_FUZZ_BMP)
#include "codecs/bmp_codec.h"
using TFuzzedCodec = TBmpCodec;
#elif defined(SCALORA_FUZZ_GIF)
#include "codecs/gif_codec.h"
using TFuzzedCodec = TGIFImageEx;
#elif defined(SCALORA_FUZZ_PNG)
#include "codecs/png_codec.h"
using TFuzzedCodec = TPngCodec;
#elif defined(SCALORA_FUZZ_JPEG)
#include "codecs/jpeg_codec.h"
using TFuzzedCodec = TJpegCodec;
#elif defined(SCALORA_FUZZ_TIFF)
#include "codecs/tiff_codec.h"
using TFuzzedCodec = TTiffCodec;
#elif defined(SCALORA_FUZZ_WEBP)
#include "codecs/webp_codec.h"
using TFuzzedCodec = TWebpCodec;
#elif defined(SCALORA_FUZZ_AVIF)
#include "codecs/avif_codec.h"
using TFuzzedCodec = TAvifCodec;
#elif defined(SCALORA_FUZZ_HEIC)
#include "codecs/heic_codec.h"
using TFuzzedCodec = THeicCodec;
#else
#error "define the format to fuzz"
#endif

// 16 million pixels: a 64 MiB image at most, far inside the fuzzer's memory
// limit, and still larger than anything a few kilobytes of input describe
// in earnest.
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 24;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzedCodec codec;
  codec.SetMaxPixels(kFuzzMaxPixels);
  try {
    const std::unique_ptr<TImageBuffer> image = codec.DecodeBytes(data, size);
    // Touch the result so a decoder cannot leave rows unwritten unnoticed
    // by the sanitizers.
    volatile uint8_t sink = 0;
    for (int y = 0; y < image->Height(); y += 1 + image->Height() / 16) sink = sink + image->Row(y)[0];
  } catch (const EImageError&) {
  }
  return 0;
}
