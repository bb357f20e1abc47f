// TBmpCodec: the Windows bitmap, read and written by the program itself.
// Reads the OS/2 core header and the Windows headers up to version 5 with
// 1-, 4- and 8-bit palettes (RLE4 and RLE8 included), 16- and 32-bit pixels
// with default or BI_BITFIELDS masks (alpha when a mask says so) and 24-bit
// pixels, bottom-up or top-down, into 8-bit grey (grey palettes), RGB or
// RGBA. Writes 24-bit, or 32-bit with a version 4 header and an alpha mask
// when the image has alpha.
#pragma once

#include "codecs/graphic.h"

class TBmpCodec : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgBMP; }
  QString DefaultExtension() const override { return QStringLiteral("bmp"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

 protected:
  // "BM" and a known info header size.
  size_t SignatureSize() const override { return 18; }
  bool IsSignature(const uint8_t* head, size_t size) const override;
};
