#include "scan/line_counting.h"

#include "scan/byte_kernels.h"

namespace scanning {

RawFacts CountRawLineEnds(const unsigned char* raw, std::size_t n, int previous, int next, bool eolUnix, bool eolMac) {
  RawFacts facts;
  auto is_end = [&](std::size_t i) {
    const unsigned char c = raw[i];
    if (c == kCR) return eolMac || (i + 1 < n ? raw[i + 1] : next) == kLF;
    if (c == kLF) return eolUnix && (i > 0 ? raw[i - 1] : previous) != kCR;
    return false;
  };
  std::size_t i = 0;
  // The first byte alone: its previous byte lies outside the chunk.
  if (n > 0 && is_end(0)) {
    ++facts.lineEnds;
    facts.lastLineEnd = 0;
  }
  i = 1;
#if defined(SCAN_SSE2)
  // Blocks of 16 from raw + 1, each with the bytes before and after it in
  // the chunk. Line ends are counted without a branch on the data (text has
  // a line end in about every other block); the last one is looked for
  // afterwards, from the end, where it usually is.
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLF));
  const __m128i ones = _mm_cmpeq_epi8(cr, cr);
  const __m128i zero = _mm_setzero_si128();
  const auto ends_in_block = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at - 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at + 1));
    const __m128i cr_end = _mm_and_si128(_mm_cmpeq_epi8(v, cr), eolMac ? ones : _mm_cmpeq_epi8(after, lf));
    const __m128i lf_end = eolUnix ? _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf)) : zero;
    return _mm_or_si128(cr_end, lf_end);
  };
  std::int64_t block_ends = 0;
  while (i + 17 <= n) {
    // Byte counters summed every 255 blocks, before they can overflow.
    __m128i counters = zero;
    for (int blocks = 0; blocks < 255 && i + 17 <= n; ++blocks, i += 16) {
      counters = _mm_sub_epi8(counters, ends_in_block(i));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);
    block_ends += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  }
  facts.lineEnds += block_ends;
  const std::size_t blocks_end = i;
#endif
  for (; i < n; ++i) {
    if (is_end(i)) {
      ++facts.lineEnds;
      facts.lastLineEnd = static_cast<std::ptrdiff_t>(i);
    }
  }
#if defined(SCAN_SSE2)
  if (block_ends > 0 && facts.lastLineEnd < static_cast<std::ptrdiff_t>(blocks_end)) {
    for (std::size_t at = blocks_end; at > 1;) {
      at -= 16;
      const auto ends = static_cast<unsigned>(_mm_movemask_epi8(ends_in_block(at)));
      if (ends != 0) {
        facts.lastLineEnd = static_cast<std::ptrdiff_t>(at) + 31 - __builtin_clz(ends);
        break;
      }
    }
  }
#endif
  return facts;
}

}  // namespace scanning
