// Orientation of decoded images. Cameras store the sensor's rows as they
// came and record how the picture was held in an EXIF orientation tag (TIFF
// files carry the same tag with the same values). Outputs carry no EXIF, so
// the decoders turn such images upright right away, before any fitting.
//
// Values: 1 upright, 2 mirrored, 3 upside down, 4 upside down mirrored,
// 5 transposed, 6 turned 90 degrees clockwise to view, 7 transversed,
// 8 turned 90 degrees anticlockwise to view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image_buffer.h"

// The orientation in a JPEG APP1 segment's payload ("Exif\0\0" and a TIFF
// structure); 1 when there is none or the data is damaged.
int ReadExifOrientation(const uint8_t* data, size_t size);
// The same for a bare TIFF structure ("II" or "MM" first), as a PNG eXIf
// chunk holds it.
int ReadTiffOrientation(const uint8_t* data, size_t size);

// The same for an EXIF block as WebP and AVIF files hold it: with or without
// the "Exif\0\0" prefix before the TIFF structure.
int ReadExifBlockOrientation(const uint8_t* data, size_t size);

// Replaces `image` by its upright form for `orientation`; values outside
// 2..8 leave it untouched. The pixel format and ICC profile are kept.
void ApplyImageOrientation(std::unique_ptr<TImageBuffer>& image, int orientation);
