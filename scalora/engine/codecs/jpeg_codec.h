// TJpegCodec: JPEG through libjpeg-turbo. Decodes grey, RGB/YCbCr and
// CMYK/YCCK (converted to RGB, Adobe's inverted CMYK included) straight into
// the image rows at 8 bits per channel, keeps an embedded ICC profile and
// turns the picture upright by its EXIF orientation. Encodes baseline JPEG
// with the quality factor the tool sets; alpha is dropped and 16-bit samples
// are narrowed row by row. libjpeg's longjmp error handling never leaves
// jpeg_codec.cpp.
#pragma once

#include "codecs/graphic.h"

class TJpegCodec : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgJPG; }
  QString DefaultExtension() const override { return QStringLiteral("jpg"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

  // The encoder's quality factor, 1..100 (see JpegQualityFactor).
  void SetQuality(int factor) override { quality_ = factor < 1 ? 1 : (factor > 100 ? 100 : factor); }
  int Quality() const { return quality_; }

 protected:
  size_t SignatureSize() const override { return 3; }
  bool IsSignature(const uint8_t* head, size_t size) const override;

 private:
  int quality_ = 75;
};
