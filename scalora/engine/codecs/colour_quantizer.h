// TColourQuantizer: reduces an image to a palette of at most 256 colours for
// the GIF encoder. An image that already has few enough colours keeps them
// exactly (a two-colour drawing stays two colours, pixel for pixel). Anything
// else gets a median-cut palette built from a 15-bit histogram (boxes split
// at the pixel median of their longest side, palette entries the mean colour
// of their box), and Floyd-Steinberg error diffusion when dithering is on.
//
// The image is read twice, once to build the palette and once while mapping
// row by row, so no second full-size copy of the pixels is ever made.
// Alpha is ignored: GIF output carries no transparency.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "image_buffer.h"

struct TPaletteColour {
  uint8_t r;
  uint8_t g;
  uint8_t b;
  friend bool operator==(const TPaletteColour&, const TPaletteColour&) = default;
};

class TColourQuantizer {
 public:
  // Builds the palette; max_colours is clamped to 2..256.
  explicit TColourQuantizer(const TImageBuffer& image, int max_colours = 256, bool dither = true);

  const std::vector<TPaletteColour>& Palette() const { return palette_; }
  // True when every colour of the image is in the palette.
  bool Exact() const { return exact_; }

  // Writes the palette indices of row y. Rows must be asked for in order,
  // top to bottom, since the dither carries its error downwards.
  void MapRow(int y, uint8_t* indices);

 private:
  void BuildMedianCut(const std::vector<uint32_t>& counts, const std::vector<uint64_t>& sums, int max_colours);
  uint8_t Nearest(int r, int g, int b);

  const TImageBuffer& image_;
  bool dither_;
  bool exact_ = true;
  std::vector<TPaletteColour> palette_;
  std::unordered_map<uint32_t, uint8_t> exact_index_;
  // Nearest palette entry per 6-bit-per-channel cell, -1 until first asked.
  std::vector<int16_t> nearest_cache_;
  std::vector<uint8_t> rgb_row_;
  // Diffusion error of the current and the next row, three channels per
  // pixel with one spare pixel on each side, in 1/16 units.
  std::vector<int32_t> error_current_;
  std::vector<int32_t> error_next_;
};
