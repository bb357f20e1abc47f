/*
 * Chooses a palette for an image and maps its rows to palette indices. The constructor scans the
 * image once, gathering a histogram and trying to list the exact colours at the same time; if
 * there are too many, BuildMedianCut makes the palette from the histogram instead. MapRow then
 * rereads one row at a time and looks colours up in the exact table or through Nearest, whose
 * answers are cached. The quantizer keeps a reference to the image, which must stay alive and
 * unchanged until the last MapRow call. MapRow also uses shared row and error buffers, so calls on
 * one object must not overlap.
 */
#include "codecs/colour_quantizer.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int kHistogramBins = 1 << 15;  // 5 bits per channel

// Red is in the highest 5 bits and blue in the lowest: (1, 2, 3) gives 1024 + 64 + 3 = 1091.
int BinIndex(int r5, int g5, int b5) { return (r5 << 10) | (g5 << 5) | b5; }

uint32_t ColourKey(const uint8_t* rgb) { return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2]; }

// One row as 8-bit RGB triples, whatever the buffer's format.
void RowToRgb(const TImageBuffer& image, int y, uint8_t* out) {
  // Grey is repeated in all three outputs. Stepping by the source's channel count passes over
  // alpha, and 16-bit samples are rounded to 8 bits.
  const TPixelFormat& format = image.Format();
  const int channels = format.Channels();
  const int width = image.Width();
  if (format.bit_depth == 8) {
    const uint8_t* in = image.Row(y);
    for (int x = 0; x < width; ++x, in += channels, out += 3) {
      out[0] = in[0];
      out[1] = format.grey ? in[0] : in[1];
      out[2] = format.grey ? in[0] : in[2];
    }
  } else {
    const auto* in = reinterpret_cast<const uint16_t*>(image.Row(y));
    auto narrow = [](uint16_t v) { return static_cast<uint8_t>((uint32_t{v} + 128) / 257); };
    for (int x = 0; x < width; ++x, in += channels, out += 3) {
      out[0] = narrow(in[0]);
      out[1] = narrow(format.grey ? in[0] : in[1]);
      out[2] = narrow(format.grey ? in[0] : in[2]);
    }
  }
}

// A block of histogram bins, with bounds in 5-bit units (0 to 31) per axis in the order red,
// green, blue; count is the number of pixels inside.
struct TBox {
  std::array<int, 3> lo;
  std::array<int, 3> hi;  // inclusive
  uint64_t count;
};

}  // namespace

TColourQuantizer::TColourQuantizer(const TImageBuffer& image, int max_colours, bool dither)
    : image_(image), dither_(dither) {
  max_colours = std::clamp(max_colours, 2, 256);
  const int width = image.Width();
  rgb_row_.resize(static_cast<size_t>(width) * 3);

  // One pass collects both the histogram and, while there are few enough,
  // the exact colours in order of first appearance.
  std::vector<uint32_t> counts(kHistogramBins, 0);
  // Sums of the full 8-bit values per bin, so that the palette can later hold true means rather
  // than bin centres.
  std::vector<uint64_t> sums(size_t{kHistogramBins} * 3, 0);
  // Keys use only 24 bits, so this start value matches no colour and the first pixel is always
  // looked up.
  uint32_t last_key = std::numeric_limits<uint32_t>::max();
  for (int y = 0; y < image.Height(); ++y) {
    RowToRgb(image, y, rgb_row_.data());
    const uint8_t* p = rgb_row_.data();
    for (int x = 0; x < width; ++x, p += 3) {
      const int bin = BinIndex(p[0] >> 3, p[1] >> 3, p[2] >> 3);
      ++counts[bin];
      sums[bin * 3 + 0] += p[0];
      sums[bin * 3 + 1] += p[1];
      sums[bin * 3 + 2] += p[2];
      if (!exact_) continue;
      const uint32_t key = ColourKey(p);
      // Runs of one colour skip the hash lookup; the histogram above has already counted the
      // pixel.
      if (key == last_key) continue;
      last_key = key;
      if (exact_index_.find(key) != exact_index_.end()) continue;
      // A new colour with the palette full ends the exact attempt, but the scan goes on, since the
      // histogram must cover the whole image. Exactly max_colours colours still count as exact.
      if (static_cast<int>(palette_.size()) == max_colours) {
        exact_ = false;
        exact_index_.clear();
        continue;
      }
      exact_index_.emplace(key, static_cast<uint8_t>(palette_.size()));
      palette_.push_back({p[0], p[1], p[2]});
    }
  }
  if (exact_) return;

  // Drops the colours listed before the exact attempt failed; BuildMedianCut appends to the
  // palette.
  palette_.clear();
  BuildMedianCut(counts, sums, max_colours);
  // One slot for each combination of 6 bits in three channels, 18 bits in all. An exact image
  // returns before this, so Nearest must not be called for one.
  nearest_cache_.assign(size_t{1} << 18, -1);
  if (dither_) {
    error_current_.assign((static_cast<size_t>(width) + 2) * 3, 0);
    error_next_.assign((static_cast<size_t>(width) + 2) * 3, 0);
  }
}

// Starts from one box around the occupied bins and keeps splitting the box with the highest score
// until there are max_colours boxes or none can be split. Each box then gives one palette entry.
void TColourQuantizer::BuildMedianCut(const std::vector<uint32_t>& counts, const std::vector<uint64_t>& sums,
                                      int max_colours) {
  // Tightens a box to the occupied bins inside it and counts its pixels.
  auto shrink = [&counts](TBox& box) {
    std::array<int, 3> lo{31, 31, 31};
    std::array<int, 3> hi{0, 0, 0};
    uint64_t total = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r) {
      for (int g = box.lo[1]; g <= box.hi[1]; ++g) {
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          const uint32_t c = counts[BinIndex(r, g, b)];
          if (c == 0) continue;
          total += c;
          const int v[3] = {r, g, b};
          for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
          }
        }
      }
    }
    box.count = total;
    // An empty box keeps its old bounds, since lo and hi would still be the reversed start values.
    if (total > 0) {
      box.lo = lo;
      box.hi = hi;
    }
  };

  std::vector<TBox> boxes;
  TBox all{{0, 0, 0}, {31, 31, 31}, 0};
  shrink(all);
  if (all.count == 0) {
    palette_.push_back({0, 0, 0});
    return;
  }
  boxes.push_back(all);

  // Green first on ties: the eye separates greens best.
  static constexpr int kAxisOrder[3] = {1, 0, 2};
  while (static_cast<int>(boxes.size()) < max_colours) {
    int best = -1;
    uint64_t best_score = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const TBox& box = boxes[i];
      int extent = 0;
      for (int a = 0; a < 3; ++a) extent = std::max(extent, box.hi[a] - box.lo[a]);
      // A box one bin wide on each axis cannot be split. The palette can therefore end up short:
      // 300 colours that all fall in one bin give a single entry.
      if (extent == 0) continue;
      // Populous and wide boxes first, so both large areas and rare but
      // distant colours get entries.
      const uint64_t score = box.count * static_cast<uint64_t>(extent);
      if (best < 0 || score > best_score) {
        best = static_cast<int>(i);
        best_score = score;
      }
    }
    if (best < 0) break;

    TBox box = boxes[static_cast<size_t>(best)];
    int axis = kAxisOrder[0];
    // The strict comparison keeps the earlier axis of kAxisOrder when lengths are equal.
    for (int a : kAxisOrder) {
      if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
    }
    // Pixel counts per position along the chosen axis, summed over the other two.
    uint64_t slices[32] = {};
    for (int r = box.lo[0]; r <= box.hi[0]; ++r) {
      for (int g = box.lo[1]; g <= box.hi[1]; ++g) {
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          const int v[3] = {r, g, b};
          slices[v[axis]] += counts[BinIndex(r, g, b)];
        }
      }
    }
    // Split after the slice where half the pixels are reached; both ends of
    // a shrunk box are occupied, so both halves keep pixels.
    int split = box.lo[axis];
    uint64_t running = 0;
    // Stops before hi, so split + 1 is still inside the box. With 3 pixels at 10, 4 at 12 and 3 at
    // 20, the running sum reaches 7 of 10 at 12; the halves are 10 to 12 and 13 to 20, and shrink
    // tightens the second to 20 alone.
    for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
      running += slices[v];
      split = v;
      if (running * 2 >= box.count) break;
    }
    TBox low = box;
    TBox high = box;
    low.hi[axis] = split;
    high.lo[axis] = split + 1;
    shrink(low);
    shrink(high);
    // The low half takes the old box's place and the high half is appended, so each round adds
    // exactly one box.
    boxes[static_cast<size_t>(best)] = low;
    boxes.push_back(high);
  }

  for (const TBox& box : boxes) {
    uint64_t total[3] = {0, 0, 0};
    for (int r = box.lo[0]; r <= box.hi[0]; ++r) {
      for (int g = box.lo[1]; g <= box.hi[1]; ++g) {
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          const int bin = BinIndex(r, g, b);
          for (int a = 0; a < 3; ++a) total[a] += sums[static_cast<size_t>(bin) * 3 + a];
        }
      }
    }
    // Rounds to nearest: a sum of 301 over 2 pixels gives (301 + 1) / 2 = 151. The count cannot be
    // 0 here because only boxes holding pixels are kept.
    auto mean = [&box](uint64_t sum) { return static_cast<uint8_t>((sum + box.count / 2) / box.count); };
    palette_.push_back({mean(total[0]), mean(total[1]), mean(total[2])});
  }
}

// Expects components from 0 to 255. The palette must not change after the first call, as cached
// indices are not recomputed.
uint8_t TColourQuantizer::Nearest(int r, int g, int b) {
  const int key = ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2);
  int16_t& cached = nearest_cache_[static_cast<size_t>(key)];
  if (cached < 0) {
    // The centre of the cell stands for all its colours.
    const int cr = (r & ~3) | 2;
    const int cg = (g & ~3) | 2;
    const int cb = (b & ~3) | 2;
    int best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < palette_.size(); ++i) {
      const int dr = cr - palette_[i].r;
      const int dg = cg - palette_[i].g;
      const int db = cb - palette_[i].b;
      const int distance = dr * dr + dg * dg + db * db;
      // On equal distances the entry with the lower index wins.
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<int>(i);
      }
    }
    cached = static_cast<int16_t>(best);
  }
  return static_cast<uint8_t>(cached);
}

void TColourQuantizer::MapRow(int y, uint8_t* indices) {
  RowToRgb(image_, y, rgb_row_.data());
  const int width = image_.Width();
  const uint8_t* p = rgb_row_.data();
  if (exact_) {
    uint32_t last_key = std::numeric_limits<uint32_t>::max();
    uint8_t last_index = 0;
    for (int x = 0; x < width; ++x, p += 3) {
      const uint32_t key = ColourKey(p);
      if (key != last_key) {
        last_key = key;
        const auto it = exact_index_.find(key);
        // Each colour was entered during the constructor's scan; index 0 serves only if the lookup
        // finds nothing.
        last_index = it != exact_index_.end() ? it->second : 0;
      }
      indices[x] = last_index;
    }
    return;
  }
  if (!dither_) {
    for (int x = 0; x < width; ++x, p += 3) indices[x] = Nearest(p[0], p[1], p[2]);
    return;
  }
  // Floyd-Steinberg: 7/16 to the right, 3/16, 5/16 and 1/16 to the row below.
  int32_t* current = error_current_.data() + 3;
  int32_t* next = error_next_.data() + 3;
  for (int x = 0; x < width; ++x, p += 3) {
    int value[3];
    // Adding 8 before the shift rounds the sixteenths: a stored 70 gives 78 >> 4 = 4. The clamp
    // keeps the value in the range Nearest expects, and the error below is measured from the
    // clamped value.
    for (int c = 0; c < 3; ++c) value[c] = std::clamp(p[c] + ((current[x * 3 + c] + 8) >> 4), 0, 255);
    const uint8_t index = Nearest(value[0], value[1], value[2]);
    indices[x] = index;
    const TPaletteColour& chosen = palette_[index];
    const int error[3] = {value[0] - chosen.r, value[1] - chosen.g, value[2] - chosen.b};
    for (int c = 0; c < 3; ++c) {
      // The weights 7, 3, 5 and 1 add up to 16, so in these units the whole error is passed on,
      // apart from shares that land in the spare pixels at the edges.
      current[(x + 1) * 3 + c] += error[c] * 7;
      next[(x - 1) * 3 + c] += error[c] * 3;
      next[x * 3 + c] += error[c] * 5;
      next[(x + 1) * 3 + c] += error[c];
    }
  }
  // The errors collected for the row below become the current ones, and the used buffer is cleared
  // to collect for the row after. This is why rows must come in order.
  std::swap(error_current_, error_next_);
  std::fill(error_next_.begin(), error_next_.end(), 0);
}
