#include "image_resampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "work_pool.h"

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

constexpr double kPi = 3.14159265358979323846;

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

// Outside the unnamed namespace, as the row loops and the streaming state,
// which have linkage, refer to it.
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

}  // namespace resampler_loops

namespace {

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

}  // namespace

// The row loops for one instruction set. The macro below stamps out the
// same two functions per set: the attribute changes only the instructions
// the compiler may use for the shared templates above. Outside the unnamed
// namespace, as the streaming resampler's state, which has linkage, holds
// a reference to one.
namespace resampler_loops {

struct TRowLoops {
  void (*accumulate)(int count, const double* const* rows, const float* w, int pixels, double* acc, uint16_t* out,
                     bool first, bool last);
  void (*reduce_source)(const uint8_t* row, int width, const TPixelFormat& format, double* widened, double* out,
                        const TWeightTable& table, const TInteriorRule* rule);
};

}  // namespace resampler_loops

namespace {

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

// Rows of the horizontally reduced image, tagged with their source row.
// Row r lives in slot r mod capacity, so while the vertical window slides
// forward the rows still inside it keep their slots and only the rows that
// enter it are reduced. With a capacity of at least the tap count that is
// the whole window; for extreme shrink factors the capacity is capped to
// bound memory, and a window then recomputes the few rows it shares with
// the previous one.
class TReducedRowCache {
 public:
  TReducedRowCache(const TRowLoops& loops, const TImageBuffer& source, const TWeightTable& horizontal, int capacity)
      : loops_(loops),
        source_(source),
        horizontal_(horizontal),
        row_channels_(static_cast<size_t>(horizontal.Size()) * 4),
        capacity_(capacity),
        widened_(source.Format().grey && !source.Format().alpha ? 0 : static_cast<size_t>(source.Width()) * 4),
        rows_(row_channels_ * capacity),
        tags_(capacity, -1),
        rule_(InteriorContributions(horizontal, source.Format())) {}

  const double* Get(int source_row) {
    const int slot = source_row % capacity_;
    double* row = rows_.data() + row_channels_ * slot;
    if (tags_[slot] != source_row) {
      loops_.reduce_source(source_.Row(source_row), source_.Width(), source_.Format(), widened_.data(), row,
                           horizontal_, rule_ ? &*rule_ : nullptr);
      tags_[slot] = source_row;
    }
    return row;
  }

 private:
  const TRowLoops& loops_;
  const TImageBuffer& source_;
  const TWeightTable& horizontal_;
  size_t row_channels_;
  int capacity_;
  std::vector<double> widened_;
  std::vector<double> rows_;
  std::vector<int> tags_;
  std::optional<TInteriorRule> rule_;
};

// Everything one thread needs for its band of output rows, allocated before
// the thread starts so the band itself cannot fail.
class TBandWorker {
 public:
  TBandWorker(const TRowLoops& loops, const TImageBuffer& source, TImageBuffer& destination,
              const TWeightTable& horizontal, const TWeightTable& vertical, int cache_rows)
      : loops_(loops),
        destination_(destination),
        vertical_(vertical),
        cache_(loops, source, horizontal, cache_rows),
        out_(static_cast<size_t>(destination.Width()) * 4),
        acc_(vertical.taps > 4 ? out_.size() : 0) {}

  void Run(int y0, int y1) noexcept {
    const int taps = vertical_.taps;
    const int pixels = destination_.Width();
    for (int y = y0; y < y1; ++y) {
      const int start = vertical_.start[y];
      const float* w = vertical_.Weights(y);
      for (int k = 0; k < taps; k += 4) {
        const int group = std::min(4, taps - k);
        const double* rows[4];
        for (int g = 0; g < group; ++g) rows[g] = cache_.Get(start + k + g);
        loops_.accumulate(group, rows, w + k, pixels, acc_.data(), out_.data(), k == 0, k + group == taps);
      }
      destination_.WriteRowRGBA16(y, out_.data());
    }
  }

 private:
  const TRowLoops& loops_;
  TImageBuffer& destination_;
  const TWeightTable& vertical_;
  TReducedRowCache cache_;
  std::vector<uint16_t> out_;
  std::vector<double> acc_;
};

constexpr int kMaxThreads = 4;
// Below this many source plus destination pixels a second thread costs more
// than it saves.
constexpr int64_t kPixelsPerThread = int64_t{1} << 18;
// Memory one thread may spend on cached reduced rows.
constexpr size_t kCacheBytes = size_t{32} << 20;

int ChooseThreads(const TImageBuffer& source, const TImageBuffer& destination, int requested) {
  int threads = requested;
  if (threads <= 0) {
    const int64_t work = static_cast<int64_t>(source.Width()) * source.Height() +
                         static_cast<int64_t>(destination.Width()) * destination.Height();
    threads = static_cast<int>(
        std::min<int64_t>({UsableCores(), kMaxThreads, std::max<int64_t>(1, work / kPixelsPerThread)}));
  }
  return std::clamp(threads, 1, destination.Height());
}

void ResampleNearest(const TImageBuffer& source, TImageBuffer& destination) {
  const int w = destination.Width();
  const int h = destination.Height();
  // The source index of every output column. A one-pixel axis takes the
  // first source pixel.
  auto index = [](int i, int length, int source_length) {
    if (length <= 1) return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(i) / (length - 1) * (source_length - 1)));
  };
  std::vector<int> columns(w);
  for (int x = 0; x < w; ++x) columns[x] = index(x, w, source.Width());
  // Same pixel format on both sides: a pixel's native bytes go across as
  // they are, which is what widening and storing them back would give.
  const size_t bpp = static_cast<size_t>(source.Format().BytesPerPixel());
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = source.Row(index(y, h, source.Height()));
    uint8_t* out = destination.Row(y);
    for (int x = 0; x < w; ++x) std::memcpy(out + bpp * x, in + bpp * columns[x], bpp);
  }
}

}  // namespace

double TImageResamplerBox::Kernel(double) const { return 1.0; }

double TImageResamplerLinear::Kernel(double x) const {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

double TImageResamplerSpline::Kernel(double x) const {
  x = std::fabs(x);
  if (x < 1.0) return x * x * x / 2.0 - x * x + 2.0 / 3.0;
  if (x < 2.0) {
    const double t = 2.0 - x;
    return t * t * t / 6.0;
  }
  return 0.0;
}

double TImageResamplerMitchell::Kernel(double x) const {
  x = std::fabs(x);
  if (x < 1.0) return 7.0 / 6.0 * x * x * x - 2.0 * x * x + 8.0 / 9.0;
  if (x < 2.0) return -7.0 / 18.0 * x * x * x + 2.0 * x * x - 10.0 / 3.0 * x + 16.0 / 9.0;
  return 0.0;
}

double TWindowedSincKernel::Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double t = kPi * x;
  return std::sin(t) / t;
}

double TWindowedSincKernel::Kernel(double x) const {
  x = std::fabs(x);
  return x < radius_ ? Sinc(x) * Window(x) : 0.0;
}

std::unique_ptr<TImageResampler> CreateImageResampler(int kind) {
  switch (kind) {
    case rsNearest: return nullptr;
    case rsBox: return std::make_unique<TImageResamplerBox>();
    case rsLinear: return std::make_unique<TImageResamplerLinear>();
    case rsSpline: return std::make_unique<TImageResamplerSpline>();
    case rsMitchell: return std::make_unique<TImageResamplerMitchell>();
    case rsLanczos: return std::make_unique<TImageResamplerLanczos>();
    default: throw std::runtime_error("Unknown image resampler (" + std::to_string(kind) + ")");
  }
}

TWeightTable BuildWeightTable(int oldLength, int newLength, const TImageResampler* kernel) {
  if (oldLength < 1 || newLength < 1) throw std::invalid_argument("Weight table for an empty axis");
  const int n = oldLength;
  const int m = newLength;
  TWeightTable table;
  if (m == n || (m > n && n == 1)) {
    table.taps = 1;
    table.start.resize(m);
    for (int i = 0; i < m; ++i) table.start[i] = m == n ? i : 0;
    table.weights.assign(m, 1.0f);
  } else if (m < n) {
    // Area averaging: each output pixel covers F source pixels, a partial
    // one at each end.
    const int taps = static_cast<int>(std::max<int64_t>(2, (int64_t{n} + m - 1) / m));
    const double f = static_cast<double>(n) / m;
    table.taps = taps;
    table.start.resize(m);
    table.weights.resize(static_cast<size_t>(m) * taps);
    for (int i = 0; i < m; ++i) {
      const double p = f * i;
      const double start = std::floor(p);
      const double first = 1.0 - (p - start);
      float* w = table.weights.data() + static_cast<size_t>(i) * taps;
      table.start[i] = static_cast<int32_t>(start);
      w[0] = static_cast<float>(first / f);
      for (int k = 1; k < taps - 1; ++k) w[k] = static_cast<float>(1.0 / f);
      w[taps - 1] = static_cast<float>((f - first - (taps - 2)) / f);
    }
  } else {
    if (!kernel) throw std::invalid_argument("Enlarging needs a kernel");
    // Two taps: the weight of the lower pixel follows the kernel at the
    // distance to the next one.
    const double f = static_cast<double>(n - 1) / m;
    const double radius = kernel->Radius();
    table.taps = 2;
    table.start.resize(m);
    table.weights.resize(static_cast<size_t>(m) * 2);
    for (int i = 0; i < m; ++i) {
      const double p = f * i + f * 0.5;
      const double start = std::floor(p);
      const double d = 1.0 - (p - start);
      const double w = std::clamp(kernel->Kernel(d / radius), 0.0, 1.0);
      table.start[i] = static_cast<int32_t>(start);
      table.weights[2 * static_cast<size_t>(i)] = static_cast<float>(w);
      table.weights[2 * static_cast<size_t>(i) + 1] = static_cast<float>(1.0 - w);
    }
  }
  if (table.Size() != m || table.weights.size() != static_cast<size_t>(m) * table.taps) {
    throw std::logic_error("Internal error: weight table of the wrong size");
  }
  // In exact arithmetic every window lies inside the axis; this keeps a
  // rounding slip at extreme lengths from reading outside the row.
  for (int32_t& s : table.start) s = std::clamp(s, 0, n - table.taps);
  return table;
}

void ResampleImage(const TImageBuffer& source, TImageBuffer& destination, const TImageResampler* kernel, int threads,
                   size_t cacheBytes, TWorkPool* pool) {
  if (!kernel) {
    ResampleNearest(source, destination);
    return;
  }
  const TWeightTable horizontal = BuildWeightTable(source.Width(), destination.Width(), kernel);
  const TWeightTable vertical = BuildWeightTable(source.Height(), destination.Height(), kernel);
  // The bands write their rows from several threads; the rows are made
  // before any of them starts.
  destination.AllocateAllRows();

  // The cache holds the whole vertical window unless that would pass the
  // memory cap; it never holds fewer rows than one accumulation group.
  const size_t row_bytes = static_cast<size_t>(destination.Width()) * 4 * sizeof(double);
  const size_t cache_cap = cacheBytes ? cacheBytes : kCacheBytes;
  const int cache_rows = static_cast<int>(
      std::clamp<size_t>(cache_cap / row_bytes, std::min(vertical.taps, 4), static_cast<size_t>(vertical.taps)));

  // Bands of output rows, one per thread, each with its own cache; a row of
  // the source that two bands need is simply reduced by both.
  const int bands = ChooseThreads(source, destination, threads);
  const TRowLoops& loops = ChooseRowLoops();
  std::vector<std::unique_ptr<TBandWorker>> workers;
  for (int b = 0; b < bands; ++b) {
    workers.push_back(std::make_unique<TBandWorker>(loops, source, destination, horizontal, vertical, cache_rows));
  }
  auto band_start = [&](int b) { return static_cast<int>(static_cast<int64_t>(destination.Height()) * b / bands); };

  std::vector<int> inline_bands{0};
  inline_bands.reserve(bands);
  TJobGroup group(pool);
  for (int b = 1; b < bands; ++b) {
    TBandWorker* worker = workers[b].get();
    const int y0 = band_start(b);
    const int y1 = band_start(b + 1);
    if (!group.Start([worker, y0, y1] { worker->Run(y0, y1); })) inline_bands.push_back(b);
  }
  for (int b : inline_bands) workers[b]->Run(band_start(b), band_start(b + 1));
}

void AllowAvx2RowLoops(bool allowed) { avx2_allowed.store(allowed, std::memory_order_relaxed); }

struct TStreamResampler::TState {
  TState(const TPixelFormat& f, int source_width, int source_height, TImageBuffer& d, const TImageResampler* kernel)
      : loops(ChooseRowLoops()),
        format(f),
        width(source_width),
        destination(d),
        horizontal(BuildWeightTable(source_width, d.Width(), kernel)),
        vertical(BuildWeightTable(source_height, d.Height(), kernel)),
        row_channels(static_cast<size_t>(d.Width()) * 4),
        widened(f.grey && !f.alpha ? 0 : static_cast<size_t>(source_width) * 4),
        window(row_channels * vertical.taps),
        out(row_channels),
        acc(vertical.taps > 4 ? row_channels : 0),
        rule(InteriorContributions(horizontal, f)) {}

  const TRowLoops& loops;
  TPixelFormat format;
  int width;
  TImageBuffer& destination;
  TWeightTable horizontal;
  TWeightTable vertical;
  size_t row_channels;
  std::vector<double> widened;
  std::vector<double> window;
  std::vector<uint16_t> out;
  std::vector<double> acc;
  std::optional<TInteriorRule> rule;
  int next_row = 0;
  int next_output = 0;

  double* Slot(int row) { return window.data() + row_channels * static_cast<size_t>(row % vertical.taps); }
};

TStreamResampler::TStreamResampler(const TPixelFormat& format, int sourceWidth, int sourceHeight,
                                   TImageBuffer& destination, const TImageResampler* kernel) {
  if (!kernel) throw std::invalid_argument("Streaming needs a kernel");
  state_ = std::make_unique<TState>(format, sourceWidth, sourceHeight, destination, kernel);
}

TStreamResampler::~TStreamResampler() = default;

size_t TStreamResampler::WindowBytes(int sourceHeight, int destinationWidth, int destinationHeight) {
  int taps = 2;
  if (destinationHeight == sourceHeight || sourceHeight == 1) {
    taps = 1;
  } else if (destinationHeight < sourceHeight) {
    taps = static_cast<int>(std::max<int64_t>(2, (int64_t{sourceHeight} + destinationHeight - 1) / destinationHeight));
  }
  return static_cast<size_t>(taps) * static_cast<size_t>(destinationWidth) * 4 * sizeof(double);
}

void TStreamResampler::PushRow(const uint8_t* row) {
  TState& s = *state_;
  const int height = s.destination.Height();
  if (s.next_output >= height) return;
  const int r = s.next_row++;
  const int taps = s.vertical.taps;
  // Rows above the next output row's window are needed by no output row:
  // the windows only move down.
  if (r < s.vertical.start[s.next_output]) return;
  s.loops.reduce_source(row, s.width, s.format, s.widened.data(), s.Slot(r), s.horizontal, s.rule ? &*s.rule : nullptr);
  const int pixels = s.destination.Width();
  while (s.next_output < height && s.vertical.start[s.next_output] + taps - 1 <= r) {
    const int y = s.next_output++;
    const int start = s.vertical.start[y];
    const float* w = s.vertical.Weights(y);
    for (int k = 0; k < taps; k += 4) {
      const int group = std::min(4, taps - k);
      const double* rows[4];
      for (int g = 0; g < group; ++g) rows[g] = s.Slot(start + k + g);
      s.loops.accumulate(group, rows, w + k, pixels, s.acc.data(), s.out.data(), k == 0, k + group == taps);
    }
    s.destination.WriteRowRGBA16(y, s.out.data());
  }
}

bool TStreamResampler::Finished() const { return state_->next_output >= state_->destination.Height(); }
