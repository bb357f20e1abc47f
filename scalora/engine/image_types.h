// Values stored in the settings and passed between the window, the batch
// thread and the engine. The numbers are what is stored; keep them stable.
#pragma once

#include <cstdint>

// The fitting method; 0 is not a method and is rejected by the geometry.
enum TImageFit : int32_t {
  fitStretch = 1,
  fitWidth = 2,
  fitHeight = 3,
  fitInside = 4,
  fitOutside = 5,
  fitInsideAndPad = 6,
  fitOutsideAndCrop = 7,
};
inline constexpr int32_t kDefaultImageFit = fitInside;

// The output format; imgNone as an output format means "Original", the
// format the source was read in.
enum TImageFormatTag : int32_t {
  imgNone = 0,
  imgBMP = 1,
  imgGIF = 2,
  imgPNG = 3,
  imgJPG = 4,
  imgTIF = 5,
  imgWEBP = 6,
  imgAVIF = 7,
  imgHEIC = 8,  // read only
};

// BackgroundColor value meaning "no background" (the empty colour entry);
// any other value is a 24-bit colour laid out 0x00BBGGRR.
inline constexpr uint32_t kNoBackgroundColor = 0x1FFFFFFF;

// The colour description of a picture in the coding-independent code points
// of ITU-T H.273, as AVIF and HEIF files carry it instead of (or besides) an
// ICC profile. Pixels in the engine are RGB already, so only the primaries
// and the transfer function still matter; 2 means unspecified.
struct TCicp {
  uint16_t primaries = 2;
  uint16_t transfer = 2;

  bool IsSpecified() const { return primaries != 2 || transfer != 2; }
  friend bool operator==(const TCicp&, const TCicp&) = default;
};
