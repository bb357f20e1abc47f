#pragma once

// The resampler's row loops: the horizontal pass from a row's native samples
// and the vertical accumulation of reduced rows, compiled for plain x86-64
// and for AVX2 and picked once for the processor. Used by the whole-image and
// the streaming resamplers alike; nothing else needs them.

#include <cstdint>
#include <optional>

#include "image_buffer.h"
#include "image_resampler.h"

namespace resampler_loops {

// The contribution every interior tap of a shrinking table makes, for each
// of the 256 values of an 8-bit sample, and where it exists an integer rule
// that gives the same 256 numbers, (v * factor + offset) >> shift, which
// vector code computes eight samples at a time.
struct TInteriorRule {
  int32_t table[256];
  int32_t factor = 0;
  int32_t offset = 0;
  int shift = 0;
  bool linear = false;
};

// The row loops for one instruction set: resampler_loops.cpp stamps out the
// same two functions per set, the attribute changing only the instructions
// the compiler may use for the shared templates.
struct TRowLoops {
  void (*accumulate)(int count, const double* const* rows, const float* w, int pixels, double* acc, uint16_t* out,
                     bool first, bool last);
  void (*reduce_source)(const uint8_t* row, int width, const TPixelFormat& format, double* widened, double* out,
                        const TWeightTable& table, const TInteriorRule* rule);
};

// The rule for the interior taps of `table` over samples of `format`; empty
// when the format or the table has no use for one (16-bit samples, fewer than
// four taps, interior weights that differ).
std::optional<TInteriorRule> InteriorContributions(const TWeightTable& table, const TPixelFormat& format);

// The loops for this processor (AVX2 unless AllowAvx2RowLoops(false)).
const TRowLoops& ChooseRowLoops();

}  // namespace resampler_loops
