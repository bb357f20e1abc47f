// TAvifCodec: AVIF through libavif (dav1d or libaom decoding, libaom
// encoding). 8-bit files decode to 8-bit RGB(A); 10- and 12-bit files to
// 16-bit RGB(A), so their depth reaches the resampler. The ICC profile and
// the CICP colour description are kept. The picture is turned upright by
// its rotation and mirror properties, or, in a file without them, by its
// EXIF orientation.
//
// Encoding: 8-bit images as 8-bit AVIF, 16-bit ones as 10-bit. The JPEG
// quality factor picks the quantiser (see AvifQuantizer); factor 100
// (level 10, "Best") writes a lossless file (4:4:4, identity matrix), the
// others 4:2:0. libavif's result codes stay in avif_codec.cpp.
#pragma once

#include "codecs/graphic.h"

// The encoder's speed, 0 (slowest) to 10: 6 encodes a 12-megapixel photo
// in a few seconds on an ordinary desktop.
inline constexpr int kAvifEncoderSpeed = 6;

// The AV1 quantiser, 0 (best) to 63, for a JPEG quality factor 1..100:
// round(63 x (100 - factor) / 99), so factor 100 gives 0 and factor 1 gives
// 63.
int AvifQuantizer(int factor);

class TAvifCodec : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgAVIF; }
  QString DefaultExtension() const override { return QStringLiteral("avif"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

  void SetQuality(int factor) override { quality_ = factor < 1 ? 1 : (factor > 100 ? 100 : factor); }

 protected:
  size_t SignatureSize() const override;
  bool IsSignature(const uint8_t* head, size_t size) const override;

 private:
  int quality_ = 75;
};
