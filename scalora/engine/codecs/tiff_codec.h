// TTiffCodec: TIFF through libtiff, first page only. 8- and 16-bit grey and
// RGB, with or without alpha, in strips or tiles, decode in their native
// depth; every other layout libtiff understands (bilevel, palette, CMYK,
// YCbCr/JPEG, ...) goes through its RGBA reader at 8 bits. The orientation
// tag is applied and an ICC profile kept. Writes one page with lossless
// Deflate compression. libtiff reports errors through per-file handlers that
// keep the first message; nothing of that leaves tiff_codec.cpp. A file is
// read from its stream strip by strip (or tile by tile), never whole.
#pragma once

#include "codecs/graphic.h"

class TTiffCodec : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgTIF; }
  QString DefaultExtension() const override { return QStringLiteral("tif"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

 protected:
  std::unique_ptr<TImageBuffer> DecodeStream(QIODevice& stream) override;
  size_t SignatureSize() const override { return 4; }
  bool IsSignature(const uint8_t* head, size_t size) const override;
};
