// The pixel formats the engine tests name, one constant each.
#pragma once

#include "image_buffer.h"

inline constexpr TPixelFormat kRgb8{8, false, false};
inline constexpr TPixelFormat kRgba8{8, false, true};
inline constexpr TPixelFormat kGrey8{8, true, false};
inline constexpr TPixelFormat kGreyAlpha8{8, true, true};
inline constexpr TPixelFormat kRgb16{16, false, false};
inline constexpr TPixelFormat kRgba16{16, false, true};
inline constexpr TPixelFormat kGrey16{16, true, false};
