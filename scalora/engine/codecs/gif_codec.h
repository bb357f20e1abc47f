// TGIFImageEx: GIF through giflib. Decoding reads only the first frame of
// the file and expands it through its palette to 8-bit RGB on the logical
// screen; the image carries alpha when the frame has a transparent colour or
// leaves part of the screen uncovered. Encoding reduces the image to at most
// 256 colours (TColourQuantizer) and writes one frame without transparency.
// giflib's error codes become EImageError inside gif_codec.cpp.
#pragma once

#include "codecs/graphic.h"

class TGIFImageEx : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgGIF; }
  QString DefaultExtension() const override { return QStringLiteral("gif"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

 protected:
  // "GIF87a" or "GIF89a", nothing else.
  size_t SignatureSize() const override { return 6; }
  bool IsSignature(const uint8_t* head, size_t size) const override;
};
