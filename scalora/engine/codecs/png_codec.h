// TPngCodec: PNG through libpng. Every colour type and depth decodes; palette
// images become RGB (RGBA with a tRNS chunk), grey below 8 bits is widened to
// 8, and 16-bit samples and alpha are kept as they are, so a 16-bit image
// with alpha survives a PNG round trip unchanged. An iCCP profile is read
// and written. libpng's error callbacks and longjmp stay in png_codec.cpp.
#pragma once

#include "codecs/graphic.h"

class TPngCodec : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgPNG; }
  QString DefaultExtension() const override { return QStringLiteral("png"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

 protected:
  size_t SignatureSize() const override { return 8; }
  bool IsSignature(const uint8_t* head, size_t size) const override;
  std::unique_ptr<TImageBuffer> DecodeStream(QIODevice& stream) override;
};
