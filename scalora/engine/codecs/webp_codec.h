// TWebpCodec: WebP through libwebp. Lossy and lossless files decode to 8-bit
// RGB, or RGBA when the file has alpha; of an animation only the first
// frame is read, composed on its canvas. The ICC profile is kept and the
// EXIF orientation turns the picture upright. Encoding is lossy with the
// JPEG quality factor as WebP's quality, except at factor 100 (level 10,
// "Best"), which writes a lossless file; alpha is kept either way and the
// ICC profile goes into an ICCP chunk. libwebp's status codes stay in
// webp_codec.cpp.
#pragma once

#include "codecs/graphic.h"

class TWebpCodec : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgWEBP; }
  QString DefaultExtension() const override { return QStringLiteral("webp"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

  void SetQuality(int factor) override { quality_ = factor < 1 ? 1 : (factor > 100 ? 100 : factor); }

 protected:
  size_t SignatureSize() const override { return 12; }
  bool IsSignature(const uint8_t* head, size_t size) const override;

 private:
  int quality_ = 75;
};
