#include "resampler_loops.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <climits>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

// The vector helpers below are internal and always inlined, so the note that
// 32-byte vectors pass differently with and without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// The row loops are compiled twice, for plain x86-64 and for AVX2, and each
// resample picks one for the processor. Every operation in them is exact
// integer arithmetic carried in doubles or a correctly rounded IEEE
// operation, so both copies give the same bits.
#if defined(__x86_64__) && defined(__GNUC__)
#define SCALORA_HAS_AVX2_LOOPS 1
#endif
#define SCALORA_INLINE inline __attribute__((always_inline))

namespace {

// Four channels of one pixel, as vector types so the loops stay vectorised
// at every optimisation level.
typedef double V4d __attribute__((vector_size(32)));
typedef int32_t V4i __attribute__((vector_size(16)));
typedef uint16_t V4u16 __attribute__((vector_size(8)));

SCALORA_INLINE V4d Load4(const double* p) {
  V4d v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

SCALORA_INLINE void Put4(double* p, const V4d& v) { std::memcpy(p, &v, sizeof v); }

SCALORA_INLINE V4d Splat(double w) { return V4d{w, w, w, w}; }

// Round to nearest, ties to even, for |x| < 2^51: adding 1.5 * 2^52 leaves
// no fraction bits, so the addition itself rounds in the default mode.
// Equal to std::nearbyint there, and cheap in vectors.
constexpr double kRoundMagic = 6755399441055744.0;
SCALORA_INLINE V4d Round4(V4d x) { return (x + Splat(kRoundMagic)) - Splat(kRoundMagic); }

// One contribution: the product of a 16-bit value and a float weight is
// exact in double, so it is rounded once, here.
SCALORA_INLINE V4d Contribution(V4d value, V4d weight) { return Round4(value * weight); }

// Every contribution is non-negative (no weight is below zero; a weight that
// comes out as -0.0 or a few ulps below zero contributes -0), so saturating
// the total once equals saturating after every addition.
SCALORA_INLINE V4d Saturate(V4d sum) {
  const V4d top = Splat(65535.0);
  return sum < top ? sum : top;
}

SCALORA_INLINE void Store4(uint16_t* p, V4d sum) {
  const V4i v = __builtin_convertvector(sum, V4i);
  const V4u16 narrow = __builtin_convertvector(v, V4u16);
  std::memcpy(p, &narrow, sizeof narrow);
}

// Source rows are widened into doubles holding the 16-bit channel values
// (x 257 for 8-bit samples, grey repeated, missing alpha 65535), the same
// values TImageBuffer::ReadRowRGBA16 gives, converted once per source pixel
// rather than once per tap.
template <typename Sample, bool kGrey, bool kAlpha>
SCALORA_INLINE void WidenRowAs(const uint8_t* row, double* out, int count) {
  const Sample* s = reinterpret_cast<const Sample*>(row);
  constexpr double kScale = sizeof(Sample) == 1 ? 257.0 : 1.0;
  constexpr int kChannels = (kGrey ? 1 : 3) + (kAlpha ? 1 : 0);
  for (int i = 0; i < count; ++i, s += kChannels, out += 4) {
    if constexpr (kGrey) {
      out[0] = out[1] = out[2] = s[0] * kScale;
    } else {
      out[0] = s[0] * kScale;
      out[1] = s[1] * kScale;
      out[2] = s[2] * kScale;
    }
    out[3] = kAlpha ? s[kChannels - 1] * kScale : 65535.0;
  }
}

template <typename Sample>
SCALORA_INLINE void WidenRowSamples(const uint8_t* row, double* out, int count, const TPixelFormat& f) {
  if (f.grey) {
    f.alpha ? WidenRowAs<Sample, true, true>(row, out, count) : WidenRowAs<Sample, true, false>(row, out, count);
  } else {
    f.alpha ? WidenRowAs<Sample, false, true>(row, out, count) : WidenRowAs<Sample, false, false>(row, out, count);
  }
}

SCALORA_INLINE void WidenRowImpl(const uint8_t* row, double* out, int count, const TPixelFormat& format) {
  if (format.bit_depth == 16) {
    WidenRowSamples<uint16_t>(row, out, count, format);
  } else {
    WidenRowSamples<uint8_t>(row, out, count, format);
  }
}

// Horizontal pass: one widened source row to one reduced row of
// table.Size() pixels. The reduced values are whole numbers 0..65535 kept in
// doubles, ready for the vertical pass.
template <int kTaps>
SCALORA_INLINE void ReduceRowFixed(const double* in, double* out, const TWeightTable& table) {
  const int count = table.Size();
  const int32_t* start = table.start.data();
  const float* weights = table.weights.data();
  for (int x = 0; x < count; ++x, weights += kTaps, out += 4) {
    const double* s = in + static_cast<size_t>(start[x]) * 4;
    V4d sum = Contribution(Load4(s), Splat(weights[0]));
    for (int k = 1; k < kTaps; ++k) sum += Contribution(Load4(s + 4 * k), Splat(weights[k]));
    Put4(out, Saturate(sum));
  }
}

SCALORA_INLINE void ReduceRowAny(const double* in, double* out, const TWeightTable& table) {
  const int count = table.Size();
  const int taps = table.taps;
  for (int x = 0; x < count; ++x, out += 4) {
    const double* s = in + static_cast<size_t>(table.start[x]) * 4;
    const float* w = table.Weights(x);
    V4d sum = Splat(0.0);
    for (int k = 0; k < taps; ++k) sum += Contribution(Load4(s + 4 * k), Splat(w[k]));
    Put4(out, Saturate(sum));
  }
}

SCALORA_INLINE void ReduceRowImpl(const double* in, double* out, const TWeightTable& table) {
  switch (table.taps) {
    case 1: return ReduceRowFixed<1>(in, out, table);
    case 2: return ReduceRowFixed<2>(in, out, table);
    case 3: return ReduceRowFixed<3>(in, out, table);
    case 4: return ReduceRowFixed<4>(in, out, table);
    case 5: return ReduceRowFixed<5>(in, out, table);
    default: return ReduceRowAny(in, out, table);
  }
}

// Horizontal pass straight from the native samples of a grey row without
// alpha: each tap converts its sample as WidenRowAs would and weighs it as
// ReduceRowFixed does, so the reduced row is the same to the bit, but one
// channel is computed where widening would compute the same value in all
// three colour lanes. The alpha lane is set opaque, as widening sets it.
template <typename Sample, int kTaps>
SCALORA_INLINE void ReduceGreyFixed(const uint8_t* row, double* out, const TWeightTable& table, int taps) {
  constexpr double kScale = sizeof(Sample) == 1 ? 257.0 : 1.0;
  if constexpr (kTaps > 0) taps = kTaps;
  const Sample* samples = reinterpret_cast<const Sample*>(row);
  const int count = table.Size();
  const int32_t* start = table.start.data();
  const float* weights = table.weights.data();
  for (int x = 0; x < count; ++x, weights += taps, out += 4) {
    const Sample* s = samples + start[x];
    double sum = 0.0;
    for (int k = 0; k < taps; ++k) {
      const double product = (s[k] * kScale) * static_cast<double>(weights[k]);
      sum += (product + kRoundMagic) - kRoundMagic;
    }
    const double v = sum < 65535.0 ? sum : 65535.0;
    Put4(out, V4d{v, v, v, 65535.0});
  }
}

template <typename Sample>
SCALORA_INLINE void ReduceGreyRow(const uint8_t* row, double* out, const TWeightTable& table) {
  switch (table.taps) {
    case 1: return ReduceGreyFixed<Sample, 1>(row, out, table, 1);
    case 2: return ReduceGreyFixed<Sample, 2>(row, out, table, 2);
    case 3: return ReduceGreyFixed<Sample, 3>(row, out, table, 3);
    case 4: return ReduceGreyFixed<Sample, 4>(row, out, table, 4);
    default: return ReduceGreyFixed<Sample, 0>(row, out, table, table.taps);
  }
}

}  // namespace

namespace {

using resampler_loops::TInteriorRule;

using resampler_loops::TInteriorRule;

// Horizontal pass of a shrinking table over 8-bit samples: every tap between
// an entry's first and last carries the same weight, so its contribution
// depends on the sample alone and comes from `rule` (the same products
// rounded the same way). Only the first and last tap are multiplied out.
// All of it is whole numbers far below 2^53, so the order of the additions
// does not change the sum.
template <int kChannels>
SCALORA_INLINE void ReduceLutAs(const uint8_t* row, double* out, const TWeightTable& table, const TInteriorRule& rule) {
  const int32_t* lut = rule.table;
  const int taps = table.taps;
  const int count = table.Size();
  const int32_t* start = table.start.data();
  const float* weights = table.weights.data();
  for (int x = 0; x < count; ++x, weights += taps, out += 4) {
    const uint8_t* s = row + static_cast<size_t>(start[x]) * kChannels;
    const double first = weights[0];
    const double last = weights[taps - 1];
    double sum[kChannels];
    int32_t inner[kChannels] = {};
    for (int c = 0; c < kChannels; ++c) sum[c] = (s[c] * 257.0 * first + kRoundMagic) - kRoundMagic;
    const uint8_t* p = s + kChannels;
    for (int k = 1; k < taps - 1; ++k, p += kChannels) {
      for (int c = 0; c < kChannels; ++c) inner[c] += lut[p[c]];
    }
    for (int c = 0; c < kChannels; ++c) {
      sum[c] += inner[c] + ((p[c] * 257.0 * last + kRoundMagic) - kRoundMagic);
      sum[c] = sum[c] < 65535.0 ? sum[c] : 65535.0;
    }
    // The lanes widening gives: grey repeated, opaque without alpha (a
    // format without alpha never stores that lane).
    if constexpr (kChannels == 1) {
      Put4(out, V4d{sum[0], sum[0], sum[0], 65535.0});
    } else if constexpr (kChannels == 2) {
      Put4(out, V4d{sum[0], sum[0], sum[0], sum[1]});
    } else if constexpr (kChannels == 3) {
      Put4(out, V4d{sum[0], sum[1], sum[2], 65535.0});
    } else {
      Put4(out, V4d{sum[0], sum[1], sum[2], sum[3]});
    }
  }
}

#ifdef SCALORA_HAS_AVX2_LOOPS

// Source pixels whose interior contributions are worked out together, so
// that they are still in the first-level cache when the windows sum them.
constexpr int kRulePixels = 1024;

// Four 8-bit samples as 16-bit values times a weight, each rounded.
__attribute__((target("avx2"))) SCALORA_INLINE __m256d RoundedProductsAvx2(__m128i bytes, float weight) {
  const __m256d magic = _mm256_set1_pd(kRoundMagic);
  const __m256d v = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(bytes)), _mm256_set1_pd(257.0));
  return _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(weight)), magic), magic);
}

SCALORA_INLINE __m128i FourBytes(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return _mm_cvtsi32_si128(v);
}

// The same horizontal pass as ReduceLutAs, for processors with AVX2: the
// interior contributions of a stretch of the row are computed eight samples
// at a time by the rule's integer formula (equal to the table for every
// sample value), and each window sums them, a pixel's channels in one
// vector (grey: eight pixels in one). The first and last taps are the
// same rounded double products as there.
// kInner, where not 0, is the table's count of interior taps, so that the
// window's loop is laid out in full.
template <int kChannels, int kInner = 0>
__attribute__((target("avx2"))) void ReduceRuleAvx2(const uint8_t* row, double* out, const TWeightTable& table,
                                                    const TInteriorRule& rule) {
  static_assert(kChannels == 1 || kChannels >= 3);
  const int taps = table.taps;
  const int inner_taps = kInner > 0 ? kInner : taps - 2;
  const int count = table.Size();
  const int32_t* start = table.start.data();
  const float* weights = table.weights.data();
  const __m256i factor = _mm256_set1_epi32(rule.factor);
  const __m256i offset = _mm256_set1_epi32(rule.offset);
  const __m128i shift = _mm_cvtsi32_si128(rule.shift);
  const __m256d top = _mm256_set1_pd(65535.0);
  // Lanes of the last group of eight a grey window adds.
  alignas(32) int32_t lanes[8];
  for (int lane = 0; lane < 8; ++lane) lanes[lane] = lane < (inner_taps - 1) % 8 + 1 ? -1 : 0;
  const __m256i tail_mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
  alignas(32) int32_t contributions[kRulePixels * kChannels + 8];
  int x = 0;
  while (x < count) {
    // The entries whose interior taps all lie in [base, base + kRulePixels).
    const int base = start[x];
    int end_x = x + 1;
    while (end_x < count && start[end_x] + taps - 1 <= base + kRulePixels) ++end_x;
    // Every window still has its last tap after the stretch, so the loads
    // of eight samples stay inside the row.
    const int samples = (start[end_x - 1] + taps - 1 - base) * kChannels;
    const uint8_t* from = row + static_cast<size_t>(base) * kChannels;
    int i = 0;
    for (; i + 8 <= samples; i += 8) {
      const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i)));
      _mm256_store_si256(reinterpret_cast<__m256i*>(contributions + i),
                         _mm256_sra_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, factor), offset), shift));
    }
    for (; i < samples; ++i) contributions[i] = rule.table[from[i]];
    // The sums below read up to eight numbers past the stretch and drop them.
    std::memset(contributions + samples, 0, 8 * sizeof(int32_t));
    for (; x < end_x; ++x, weights += taps, out += 4) {
      const uint8_t* s = row + static_cast<size_t>(start[x]) * kChannels;
      const uint8_t* l = s + static_cast<size_t>(taps - 1) * kChannels;
      const int32_t* c = contributions + static_cast<size_t>(start[x] - base + 1) * kChannels;
      if constexpr (kChannels >= 3) {
        __m128i inner = _mm_setzero_si128();
        for (int k = 0; k < inner_taps; ++k, c += kChannels) {
          inner = _mm_add_epi32(inner, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
        }
        // Three channels: the first tap's fourth byte is the next pixel's,
        // and the last tap's bytes are read from one byte before them (the
        // row may end right after them), then moved down.
        const __m128i last = kChannels == 3 ? _mm_srli_epi32(FourBytes(l - 1), 8) : FourBytes(l);
        __m256d sum =
            _mm256_add_pd(_mm256_add_pd(RoundedProductsAvx2(FourBytes(s), weights[0]), _mm256_cvtepi32_pd(inner)),
                          RoundedProductsAvx2(last, weights[taps - 1]));
        sum = _mm256_min_pd(sum, top);
        if constexpr (kChannels == 3) sum = _mm256_blend_pd(sum, top, 8);
        _mm256_storeu_pd(out, sum);
      } else {
        __m256i inner = _mm256_setzero_si256();
        int k = 0;
        for (; k + 8 < inner_taps; k += 8) {
          inner = _mm256_add_epi32(inner, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + k)));
        }
        inner = _mm256_add_epi32(
            inner, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + k)), tail_mask));
        __m128i half = _mm_add_epi32(_mm256_castsi256_si128(inner), _mm256_extracti128_si256(inner, 1));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1));
        double sum = (s[0] * 257.0 * static_cast<double>(weights[0]) + kRoundMagic) - kRoundMagic;
        sum += _mm_cvtsi128_si32(half) +
               ((l[0] * 257.0 * static_cast<double>(weights[taps - 1]) + kRoundMagic) - kRoundMagic);
        sum = sum < 65535.0 ? sum : 65535.0;
        Put4(out, V4d{sum, sum, sum, 65535.0});
      }
    }
  }
}

#endif

// One native source row to one reduced row: through the table of interior
// contributions where there is one (8-bit samples, a shrinking axis), grey
// without alpha straight from its samples, everything else widened into
// `widened` (room for the row's pixels, four channels each) and reduced
// from there.
template <bool kAvx2>
SCALORA_INLINE void ReduceSourceRowImpl(const uint8_t* row, int width, const TPixelFormat& format, double* widened,
                                        double* out, const TWeightTable& table, const TInteriorRule* rule) {
#ifdef SCALORA_HAS_AVX2_LOOPS
  if (kAvx2 && rule != nullptr && rule->linear && format.Channels() != 2) {
    switch (format.Channels()) {
      case 1: return ReduceRuleAvx2<1>(row, out, table, *rule);
      case 3:
        // The interior tap counts of ordinary shrink factors (2 to 16).
        switch (table.taps - 2) {
          case 2: return ReduceRuleAvx2<3, 2>(row, out, table, *rule);
          case 3: return ReduceRuleAvx2<3, 3>(row, out, table, *rule);
          case 4: return ReduceRuleAvx2<3, 4>(row, out, table, *rule);
          case 5: return ReduceRuleAvx2<3, 5>(row, out, table, *rule);
          case 6: return ReduceRuleAvx2<3, 6>(row, out, table, *rule);
          case 7: return ReduceRuleAvx2<3, 7>(row, out, table, *rule);
          case 8: return ReduceRuleAvx2<3, 8>(row, out, table, *rule);
          case 9: return ReduceRuleAvx2<3, 9>(row, out, table, *rule);
          case 10: return ReduceRuleAvx2<3, 10>(row, out, table, *rule);
          case 11: return ReduceRuleAvx2<3, 11>(row, out, table, *rule);
          case 12: return ReduceRuleAvx2<3, 12>(row, out, table, *rule);
          case 13: return ReduceRuleAvx2<3, 13>(row, out, table, *rule);
          case 14: return ReduceRuleAvx2<3, 14>(row, out, table, *rule);
          case 15: return ReduceRuleAvx2<3, 15>(row, out, table, *rule);
          default: return ReduceRuleAvx2<3>(row, out, table, *rule);
        }
      default: return ReduceRuleAvx2<4>(row, out, table, *rule);
    }
  }
#endif
  if (rule != nullptr) {
    switch (format.Channels()) {
      case 1: return ReduceLutAs<1>(row, out, table, *rule);
      case 2: return ReduceLutAs<2>(row, out, table, *rule);
      case 3: return ReduceLutAs<3>(row, out, table, *rule);
      default: return ReduceLutAs<4>(row, out, table, *rule);
    }
  }
  if (format.grey && !format.alpha) {
    return format.bit_depth == 16 ? ReduceGreyRow<uint16_t>(row, out, table) : ReduceGreyRow<uint8_t>(row, out, table);
  }
  WidenRowImpl(row, widened, width, format);
  ReduceRowImpl(widened, out, table);
}

// Vertical pass over up to four reduced rows at a time. With `first` the sum
// starts at zero, with `last` it is saturated into `out`, otherwise it stays
// in `acc` for the next group of rows.
template <int kRows>
SCALORA_INLINE void AccumulateRowsFixed(const double* const* rows, const float* w, int pixels, double* acc,
                                        uint16_t* out, bool first, bool last) {
  V4d weight[kRows];
  for (int k = 0; k < kRows; ++k) weight[k] = Splat(w[k]);
  for (int x = 0; x < pixels; ++x) {
    const size_t j = static_cast<size_t>(x) * 4;
    V4d sum = first ? Splat(0.0) : Load4(acc + j);
    for (int k = 0; k < kRows; ++k) sum += Contribution(Load4(rows[k] + j), weight[k]);
    if (last) {
      Store4(out + j, Saturate(sum));
    } else {
      Put4(acc + j, sum);
    }
  }
}

SCALORA_INLINE void AccumulateRowsImpl(int count, const double* const* rows, const float* w, int pixels, double* acc,
                                       uint16_t* out, bool first, bool last) {
  switch (count) {
    case 1: return AccumulateRowsFixed<1>(rows, w, pixels, acc, out, first, last);
    case 2: return AccumulateRowsFixed<2>(rows, w, pixels, acc, out, first, last);
    case 3: return AccumulateRowsFixed<3>(rows, w, pixels, acc, out, first, last);
    default: return AccumulateRowsFixed<4>(rows, w, pixels, acc, out, first, last);
  }
}

using resampler_loops::TRowLoops;

using resampler_loops::TRowLoops;

#define SCALORA_ROW_LOOPS(NAME, ATTRIBUTES, AVX2)                                                                 \
  ATTRIBUTES void NAME##Accumulate(int count, const double* const* rows, const float* w, int pixels, double* acc, \
                                   uint16_t* out, bool first, bool last) {                                        \
    AccumulateRowsImpl(count, rows, w, pixels, acc, out, first, last);                                            \
  }                                                                                                               \
  ATTRIBUTES void NAME##ReduceSource(const uint8_t* row, int width, const TPixelFormat& format, double* widened,  \
                                     double* out, const TWeightTable& table, const TInteriorRule* rule) {         \
    ReduceSourceRowImpl<AVX2>(row, width, format, widened, out, table, rule);                                     \
  }                                                                                                               \
  constexpr TRowLoops NAME{NAME##Accumulate, NAME##ReduceSource};

SCALORA_ROW_LOOPS(kBaselineLoops, , false)
#ifdef SCALORA_HAS_AVX2_LOOPS
SCALORA_ROW_LOOPS(kAvx2Loops, __attribute__((target("avx2"))), true)
#endif

std::atomic<bool> avx2_allowed{true};

}  // namespace

namespace resampler_loops {

// The rounded contributions of the 256 values of an 8-bit sample at the
// weight every interior tap of a shrinking table carries, and the integer
// rule that gives them where one does; empty when the format or the table
// has no use for them (16-bit samples, fewer than four taps, interior
// weights that differ).
std::optional<TInteriorRule> InteriorContributions(const TWeightTable& table, const TPixelFormat& format) {
  if (format.bit_depth == 16 || table.taps < 4) return std::nullopt;
  const float weight = table.weights[1];
  for (int i = 0; i < table.Size(); ++i) {
    const float* w = table.Weights(i);
    for (int k = 1; k < table.taps - 1; ++k) {
      if (std::memcmp(&w[k], &weight, sizeof weight) != 0) return std::nullopt;
    }
  }
  TInteriorRule rule;
  for (int v = 0; v < 256; ++v) {
    rule.table[v] = static_cast<int32_t>((v * 257.0 * static_cast<double>(weight) + kRoundMagic) - kRoundMagic);
  }
#ifdef SCALORA_HAS_AVX2_LOOPS
  if (table.taps > kRulePixels) return rule;
#else
  return rule;
#endif
  // (v * factor + offset) >> shift for a factor near the scaled product's
  // multiplier, as many fraction bits as 32-bit lanes allow; an offset that
  // gives every one of the 256 values exactly may not exist (ties rounded
  // to even), and the table then does the work.
  const double multiplier = 257.0 * static_cast<double>(weight);
  int shift = 24;
  while (shift > 8 && 255.0 * (multiplier * std::ldexp(1.0, shift) + 64.0) + std::ldexp(1.0, shift) >= 2147483647.0) {
    --shift;
  }
  const int64_t centre = static_cast<int64_t>(std::floor(multiplier * std::ldexp(1.0, shift)));
  for (int64_t factor = centre - 32; factor <= centre + 32; ++factor) {
    if (factor < 0) continue;
    int64_t low = 0;
    int64_t high = (int64_t{1} << shift) - 1;
    for (int v = 0; v < 256 && low <= high; ++v) {
      low = std::max(low, (int64_t{rule.table[v]} << shift) - v * factor);
      high = std::min(high, ((int64_t{rule.table[v]} + 1) << shift) - 1 - v * factor);
    }
    if (low <= high && 255 * factor + low < INT32_MAX) {
      rule.factor = static_cast<int32_t>(factor);
      rule.offset = static_cast<int32_t>(low);
      rule.shift = shift;
      rule.linear = true;
      break;
    }
  }
  return rule;
}

const TRowLoops& ChooseRowLoops() {
#ifdef SCALORA_HAS_AVX2_LOOPS
  if (avx2_allowed.load(std::memory_order_relaxed) && __builtin_cpu_supports("avx2")) return kAvx2Loops;
#endif
  return kBaselineLoops;
}

}  // namespace resampler_loops

void AllowAvx2RowLoops(bool allowed) { avx2_allowed.store(allowed, std::memory_order_relaxed); }
