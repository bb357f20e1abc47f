// The byte loops every stage of the content scan shares: the processor's
// vector units where there are some, and the bytes the stages look for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The vector paths are written for x86-64, where SSE2 is always there; SSSE3
// for the block pass is checked at run time. Other processors use the byte
// loops, which give the same results.
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define SCAN_SSE2 1
#if defined(__GNUC__)
#include <tmmintrin.h>
#define SCAN_HAS_PACKED_BLOCKS 1
#endif
#endif

// The per-byte helpers of the normaliser run once per control byte, which in
// binary files is every few bytes; a call there costs more than the work.
#if defined(__GNUC__)
#define SCAN_INLINE __attribute__((always_inline))
#else
#define SCAN_INLINE
#endif

namespace scanning {

inline constexpr unsigned char kCR = '\r';
inline constexpr unsigned char kLF = '\n';
inline constexpr unsigned char kTab = '\t';

// The bits set in a 16-bit mask, without the processor's bit count (not
// every x86-64 has it) and without a loop.
constexpr std::array<std::uint8_t, 256> MakeBitCounts() {
  std::array<std::uint8_t, 256> counts{};
  for (unsigned value = 0; value < 256; ++value) {
    for (unsigned bits = value; bits != 0; bits &= bits - 1) ++counts[value];
  }
  return counts;
}
inline constexpr std::array<std::uint8_t, 256> kBitCounts = MakeBitCounts();
inline int BitsSet16(unsigned mask) { return kBitCounts[mask & 0xFFu] + kBitCounts[(mask >> 8) & 0xFFu]; }

// The CR bytes of data[0, n).
inline std::int64_t CountCR(const char* data, std::size_t n) {
  std::int64_t count = 0;
  std::size_t i = 0;
#if defined(SCAN_SSE2)
  // Byte counters summed every 255 blocks, before they can overflow.
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i counters = zero;
    for (int blocks = 0; blocks < 255 && i + 16 <= n; ++blocks, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, cr));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);
    count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  }
#endif
  for (; i < n; ++i) count += data[i] == static_cast<char>(kCR);
  return count;
}

// Whether raw[0, n) holds a NUL byte.
inline bool HasNul(const unsigned char* raw, std::size_t n) { return std::memchr(raw, 0, n) != nullptr; }

}  // namespace scanning
