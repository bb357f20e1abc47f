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
};

// BackgroundColor value meaning "no background" (the empty colour entry);
// any other value is a 24-bit colour laid out 0x00BBGGRR.
inline constexpr uint32_t kNoBackgroundColor = 0x1FFFFFFF;
