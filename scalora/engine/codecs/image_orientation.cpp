/*
 * Finds the orientation value in EXIF or TIFF data and rearranges pixels to match it. The three
 * readers differ only in the prefix they accept and all end in ReadTiffOrientation, which answers
 * 1 for anything it cannot use. ApplyImageOrientation allocates the upright image, picks a copy
 * routine by pixel size, and swaps the result in at the end.
 */
#include "codecs/image_orientation.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the value from single bytes, so neither host byte order nor alignment matters. Callers
// check beforehand that the bytes exist.
uint16_t Get16(const uint8_t* p, bool little) {
  return little ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t Get32(const uint8_t* p, bool little) {
  return little ? (uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24))
                : ((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]});
}

// Copies pixels of kBytes bytes from `src` to `dst` so that destination
// pixel (x, y) comes from source pixel map(x, y). The rotating cases walk
// the destination in square blocks so both images are read and written
// from a few cache lines at a time.
template <int kBytes, typename Map>
void Remap(const TImageBuffer& src, TImageBuffer& dst, Map map) {
  constexpr int kBlock = 64;
  const int width = dst.Width();
  const int height = dst.Height();
  for (int by = 0; by < height; by += kBlock) {
    const int y_end = std::min(height, by + kBlock);
    for (int bx = 0; bx < width; bx += kBlock) {
      const int x_end = std::min(width, bx + kBlock);
      for (int y = by; y < y_end; ++y) {
        uint8_t* out = dst.Row(y) + static_cast<size_t>(bx) * kBytes;
        for (int x = bx; x < x_end; ++x, out += kBytes) {
          // The map runs from destination to source, so each destination pixel is written exactly
          // once.
          const auto [sx, sy] = map(x, y);
          std::memcpy(out, src.Row(sy) + static_cast<size_t>(sx) * kBytes, kBytes);
        }
      }
    }
  }
}

template <int kBytes>
void Transform(const TImageBuffer& src, TImageBuffer& dst, int orientation) {
  // The maps use the source's sides; for 5 to 8 the destination has them swapped. Take orientation
  // 6 and a 4 x 3 source: the destination is 3 x 4, its pixel (0, 0) comes from source (0, 2), and
  // its pixel (2, 0) from source (0, 0), a clockwise turn.
  const int w = src.Width();
  const int h = src.Height();
  struct TPoint {
    int x;
    int y;
  };
  switch (orientation) {
    case 2: Remap<kBytes>(src, dst, [w](int x, int y) { return TPoint{w - 1 - x, y}; }); break;
    case 3: Remap<kBytes>(src, dst, [w, h](int x, int y) { return TPoint{w - 1 - x, h - 1 - y}; }); break;
    case 4: Remap<kBytes>(src, dst, [h](int x, int y) { return TPoint{x, h - 1 - y}; }); break;
    case 5: Remap<kBytes>(src, dst, [](int x, int y) { return TPoint{y, x}; }); break;
    case 6: Remap<kBytes>(src, dst, [h](int x, int y) { return TPoint{y, h - 1 - x}; }); break;
    case 7: Remap<kBytes>(src, dst, [w, h](int x, int y) { return TPoint{w - 1 - y, h - 1 - x}; }); break;
    case 8: Remap<kBytes>(src, dst, [w](int x, int y) { return TPoint{w - 1 - y, x}; }); break;
    default: break;
  }
}

}  // namespace

int ReadExifOrientation(const uint8_t* data, size_t size) {
  static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  // The least useful size is the 6-byte prefix plus the 8-byte TIFF header.
  if (data == nullptr || size < 6 + 8 || std::memcmp(data, kExif, 6) != 0) return 1;
  return ReadTiffOrientation(data + 6, size - 6);
}

int ReadExifBlockOrientation(const uint8_t* data, size_t size) {
  if (data != nullptr && size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) return ReadExifOrientation(data, size);
  return ReadTiffOrientation(data, size);
}

int ReadTiffOrientation(const uint8_t* tiff, size_t tiff_size) {
  if (tiff == nullptr || tiff_size < 8) return 1;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    little = true;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    little = false;
  } else {
    return 1;
  }
  if (Get16(tiff + 2, little) != 42) return 1;
  // Kept in 64 bits so that adding to an offset near the 32-bit limit cannot wrap and slip past
  // the bounds checks.
  const uint64_t ifd = Get32(tiff + 4, little);
  if (ifd + 2 > tiff_size) return 1;
  const unsigned count = Get16(tiff + ifd, little);
  for (unsigned i = 0; i < count; ++i) {
    const uint64_t entry = ifd + 2 + uint64_t{12} * i;
    // The entry count comes from the file, so each 12-byte entry is checked before it is read; a
    // cut-off directory ends the search with 1.
    if (entry + 12 > tiff_size) break;
    const uint8_t* e = tiff + entry;
    if (Get16(e, little) != 0x0112) continue;
    // SHORT, count 1: the value sits in the first two bytes of the value field.
    if (Get16(e + 2, little) != 3 || Get32(e + 4, little) < 1) return 1;
    // Reading two bytes at the start of the field works in both byte orders: 06 00 in a
    // little-endian file and 00 06 in a big-endian one both give 6.
    const int value = Get16(e + 8, little);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

void ApplyImageOrientation(std::unique_ptr<TImageBuffer>& image, int orientation) {
  if (!image || orientation < 2 || orientation > 8) return;
  // Values 5 to 8 exchange rows and columns, so the result's width is the source's height.
  const bool swaps = orientation >= 5;
  const int w = swaps ? image->Height() : image->Width();
  const int h = swaps ? image->Width() : image->Height();
  auto result = std::make_unique<TImageBuffer>(w, h, image->Format());
  result->icc_profile = image->icc_profile;
  result->cicp = image->cicp;
  // Pixels are moved whole, so only their size matters, not their channels or depth. Making it a
  // template argument gives memcpy a constant length.
  switch (image->Format().BytesPerPixel()) {
    case 1: Transform<1>(*image, *result, orientation); break;
    case 2: Transform<2>(*image, *result, orientation); break;
    case 3: Transform<3>(*image, *result, orientation); break;
    case 4: Transform<4>(*image, *result, orientation); break;
    case 6: Transform<6>(*image, *result, orientation); break;
    case 8: Transform<8>(*image, *result, orientation); break;
    // For any other pixel size the new buffer is dropped and the caller's image stays as it was.
    default: return;
  }
  // The source must live until the copy is done; this assignment then frees it.
  image = std::move(result);
}
