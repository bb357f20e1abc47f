// THeicCodec: HEIC and HEIF through libheif (libde265 for HEVC, and AV1
// for HEIF files that hold it). Reads the primary image, of an image
// sequence too, with libheif applying its crop, rotation and mirror
// properties: in a HEIF file they are the picture's orientation, and the
// EXIF orientation beside them describes the same turn, so it is not
// applied a second time. 8-bit files decode to 8-bit RGB(A), deeper ones to
// 16-bit; the ICC profile or the CICP colour description is kept.
//
// Read only: the system's libheif comes without an HEVC encoder, so
// "Original" output for a HEIC source is written as JPEG (see
// TKnownImageFormats::EffectiveOutputFormat) and Encode refuses.
#pragma once

#include <initializer_list>

#include "codecs/graphic.h"

// True when `head` starts with an ISO base media file type box ("ftyp")
// whose major brand, or one of its compatible brands within `size` bytes,
// is one of `brands` (four characters each). AVIF and HEIF share the box.
bool HasFileTypeBrand(const uint8_t* head, size_t size, std::initializer_list<const char*> brands);

// Bytes of the file type box the AVIF and HEIF checks read: the box header,
// the major and minor brand and up to five compatible brands.
inline constexpr size_t kFileTypeHeadSize = 36;

class THeicCodec : public TGraphic {
 public:
  TImageFormatTag Tag() const override { return imgHEIC; }
  QString DefaultExtension() const override { return QStringLiteral("heic"); }

  std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) override;
  void Encode(const TImageBuffer& image, QIODevice& stream) override;

 protected:
  size_t SignatureSize() const override { return kFileTypeHeadSize; }
  bool IsSignature(const uint8_t* head, size_t size) const override;
};
