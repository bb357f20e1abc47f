#include "scan/content_scanner.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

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

#include "report/message_sink.h"
#include "regex/regex_matcher.h"

// The per-byte helpers of the normaliser run once per control byte, which in
// binary files is every few bytes; a call there costs more than the work.
#if defined(__GNUC__)
#define SCAN_INLINE __attribute__((always_inline))
#else
#define SCAN_INLINE
#endif

namespace {

constexpr unsigned char kCR = '\r';
constexpr unsigned char kLF = '\n';
constexpr unsigned char kTab = '\t';

// ---------------------------------------------------------------------------
// Byte helpers.
// ---------------------------------------------------------------------------

// The bits set in a 16-bit mask, without the processor's bit count (not
// every x86-64 has it) and without a loop.
constexpr std::array<std::uint8_t, 256> MakeBitCounts() {
  std::array<std::uint8_t, 256> counts{};
  for (unsigned value = 0; value < 256; ++value) {
    for (unsigned bits = value; bits != 0; bits &= bits - 1) ++counts[value];
  }
  return counts;
}
constexpr std::array<std::uint8_t, 256> kBitCounts = MakeBitCounts();
int BitsSet16(unsigned mask) { return kBitCounts[mask & 0xFFu] + kBitCounts[(mask >> 8) & 0xFFu]; }

std::int64_t CountCR(const char* data, std::size_t n) {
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

// ---------------------------------------------------------------------------
// Normalisation of one chunk.
//
// TAB and every byte from 0x20 up stay. CR ends a line when lone CRs do
// (EOLMac) or when LF follows it; LF right after CR vanishes; any other LF
// ends a line when lone LFs do (EOLUnix). Every other control byte is
// removed: a run of removed bytes after something already written in this
// chunk becomes one blank, unless the run starts with NUL, so that control
// bytes separate words while NULs (UTF-16 text, padding) join them.
// ---------------------------------------------------------------------------

#if defined(SCAN_HAS_PACKED_BLOCKS)
// Whole-block normalisation for blocks holding control bytes other than
// plain LF line ends, as binary files do everywhere: every byte is classified
// at once, then the bytes that stay are packed together with a byte shuffle.
// Needs SSSE3, which is checked once at run time.

const bool g_packed_blocks_supported = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}();
std::atomic<bool> g_packed_blocks{g_packed_blocks_supported};

// For each 8-bit keep mask, the shuffle that moves the kept bytes of eight
// to the front, in order.
constexpr std::array<std::uint64_t, 256> MakePackTable() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    std::uint64_t shuffle = 0x8080808080808080ull;
    unsigned slot = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((mask >> bit & 1u) == 0) continue;
      shuffle &= ~(0xFFull << (8 * slot));
      shuffle |= static_cast<std::uint64_t>(bit) << (8 * slot);
      ++slot;
    }
    table[mask] = shuffle;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kPackTable = MakePackTable();

struct BlockState {
  char* out;
  bool in_run;
  std::int64_t line_ends;
};

// Normalises the 16 bytes at in, with in[-1] and in[16] readable and
// something already written for this chunk; the same rules as the byte loop.
__attribute__((target("ssse3,popcnt"))) void PackBlock(const unsigned char* in, bool eolUnix, bool eolMac,
                                                       BlockState& state) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in - 1));
  const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLF));
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_cmpeq_epi8(zero, zero);

  // Byte classes; a vector lane is all ones where the class holds.
  const __m128i control = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kTab))),
                                           _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v));
  const __m128i is_lf = _mm_cmpeq_epi8(v, lf);
  const __m128i after_cr = _mm_cmpeq_epi8(before, cr);
  const __m128i cr_end = _mm_and_si128(_mm_cmpeq_epi8(v, cr), eolMac ? ones : _mm_cmpeq_epi8(after, lf));
  const __m128i lf_dropped = _mm_and_si128(is_lf, after_cr);
  const __m128i lf_end = eolUnix ? _mm_andnot_si128(after_cr, is_lf) : zero;
  const __m128i line_end = _mm_or_si128(cr_end, lf_end);
  const __m128i removed = _mm_andnot_si128(_mm_or_si128(line_end, lf_dropped), control);
  // A removed byte starts a run when the byte before it was not removed (a
  // dropped LF follows a line end, so it never continues a run); the run
  // leaves a blank unless it starts with NUL.
  __m128i removed_before = _mm_slli_si128(removed, 1);
  if (state.in_run) removed_before = _mm_or_si128(removed_before, _mm_cvtsi32_si128(0xFF));
  const __m128i blank = _mm_andnot_si128(_mm_or_si128(removed_before, _mm_cmpeq_epi8(v, zero)), removed);

  // Line ends become CR, run starts a blank, kept bytes stay; the rest goes.
  const __m128i replaced = _mm_or_si128(line_end, blank);
  const __m128i value =
      _mm_or_si128(_mm_andnot_si128(replaced, v),
                   _mm_or_si128(_mm_and_si128(line_end, cr), _mm_and_si128(blank, _mm_set1_epi8(' '))));
  const auto written = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_xor_si128(control, ones), replaced)));

  state.line_ends += __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(line_end)));
  state.in_run = (static_cast<unsigned>(_mm_movemask_epi8(removed)) >> 15 & 1u) != 0;

  // Each half of the block is packed on its own, the high half written
  // right after the bytes the low half kept.
  const unsigned low = written & 0xFFu;
  const unsigned high = written >> 8;
  const __m128i shuffle = _mm_set_epi64x(static_cast<long long>(kPackTable[high] + 0x0808080808080808ull),
                                         static_cast<long long>(kPackTable[low]));
  const __m128i packed = _mm_shuffle_epi8(value, shuffle);
  const int low_count = __builtin_popcount(low);
  const int count = low_count + __builtin_popcount(high);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(state.out), packed);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(state.out + low_count), _mm_unpackhi_epi64(packed, packed));
  state.out += count;
}
#endif

struct Normalised {
  std::size_t length = 0;     // bytes written, at most the bytes read
  std::int64_t lineEnds = 0;  // CRs among them
};

struct Normaliser {
  bool eolUnix = false;
  bool eolMac = false;

  // Writes the normalised form of in[0, n) to out. previous: the byte before
  // in[0] (-1: none); next: the byte after in[n - 1] (-1: none). wroteBefore:
  // whether in[0] follows text or a line end of the same chunk, so that a run
  // of removed bytes at in[0] leaves a blank.
  Normalised Run(const unsigned char* in, std::size_t n, int previous, int next, char* out,
                 bool wroteBefore = false) const {
    char* const start = out;
    bool in_run = false;
    bool wrote = wroteBefore;  // whether anything was written for this chunk yet
    std::int64_t line_ends = 0;

    auto put = [&](char c) SCAN_INLINE {
      *out++ = c;
      wrote = true;
    };
    // Handles the control byte at in[i].
    auto control = [&](std::size_t i) SCAN_INLINE {
      const unsigned char c = in[i];
      if (c == kCR) {
        const int after = i + 1 < n ? in[i + 1] : next;
        if (eolMac || after == kLF) {
          put(static_cast<char>(kCR));
          ++line_ends;
          in_run = false;
          return;
        }
      } else if (c == kLF) {
        const int before = i > 0 ? in[i - 1] : previous;
        if (before == kCR) return;
        if (eolUnix) {
          put(static_cast<char>(kCR));
          ++line_ends;
          in_run = false;
          return;
        }
      }
      if (!in_run) {
        in_run = true;
        if (wrote && c != 0) put(' ');
      }
    };

    // One byte of any kind. Only CR and LF take a branch that depends on
    // the data; kept and removed bytes are told apart without one, since in
    // binary data they alternate unpredictably.
    auto byte = [&](std::size_t i) SCAN_INLINE {
      const unsigned char c = in[i];
      if (c == kCR || c == kLF) {
        control(i);
        return;
      }
      const unsigned keep = static_cast<unsigned>(c >= 0x20) | static_cast<unsigned>(c == kTab);
      const unsigned blank =
          (keep ^ 1u) & static_cast<unsigned>(!in_run) & static_cast<unsigned>(wrote) & static_cast<unsigned>(c != 0);
      const auto written = static_cast<unsigned char>(' ' + ((c - ' ') & (0u - keep)));
      *out = static_cast<char>(written);
      out += keep | blank;
      wrote = wrote || keep != 0;
      in_run = keep == 0;
    };

    std::size_t i = 0;
#if defined(SCAN_SSE2)
    // Sixteen bytes at a time: the block is stored whole, then the output
    // position only advances over the bytes before the first control byte.
    // The store never passes out + (n - i) because the output is never
    // longer than the input consumed, so it stays inside the caller's buffer.
    const __m128i max_control = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLF));
    const __m128i lf_to_cr = _mm_set1_epi8(static_cast<char>(kCR - kLF));
#if defined(SCAN_HAS_PACKED_BLOCKS)
    const bool packed = g_packed_blocks.load(std::memory_order_relaxed);
#else
    constexpr bool packed = false;
#endif
    while (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, max_control), v);
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(v, tab), low)));
      if (eolUnix) {
        // Text with LF line ends: when the LFs are the only control bytes
        // and none follows a CR, they all become CRs in place. Blocks
        // without any control byte take the same way, so that text with
        // and without a line end in a block does not branch differently.
        const __m128i is_lf = _mm_cmpeq_epi8(v, lf);
        const unsigned lf_mask = static_cast<unsigned>(_mm_movemask_epi8(is_lf));
        const int before = i > 0 ? in[i - 1] : previous;
        if (lf_mask == mask && !((lf_mask & 1u) != 0 && before == kCR)) {
          const __m128i w = _mm_add_epi8(v, _mm_and_si128(is_lf, lf_to_cr));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), w);
          line_ends += BitsSet16(lf_mask);
          out += 16;
          i += 16;
          in_run = false;
          wrote = true;
          continue;
        }
      }
      if (mask == 0 || !packed) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      }
      if (mask == 0) {
        out += 16;
        i += 16;
        in_run = false;
        wrote = true;
        continue;
      }
      if (packed) {
#if defined(SCAN_HAS_PACKED_BLOCKS)
        // The bytes before and after the block must be in this chunk, and the
        // chunk's first output decides about blanks: those blocks go below.
        if (i > 0 && i + 17 <= n && wrote) {
          BlockState state{out, in_run, line_ends};
          PackBlock(in + i, eolUnix, eolMac, state);
          out = state.out;
          in_run = state.in_run;
          line_ends = state.line_ends;
          i += 16;
          continue;
        }
#endif
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      }
      if ((mask & (mask - 1)) != 0) {
        // Several control bytes (binary data): byte by byte is cheaper than
        // restarting the block after each of them.
        for (const std::size_t end = i + 16; i < end; ++i) byte(i);
        continue;
      }
      const unsigned kept = static_cast<unsigned>(__builtin_ctz(mask));
      if (kept != 0) {
        in_run = false;
        wrote = true;
      }
      out += kept;
      control(i + kept);
      i += kept + 1;
    }
#endif
    for (; i < n; ++i) byte(i);
    return {static_cast<std::size_t>(out - start), line_ends};
  }
};

// ---------------------------------------------------------------------------
// Raw chunks that cannot hold a match.
//
// Normalisation only drops, blanks or turns into line ends the control
// bytes; every other byte keeps its place relative to its neighbours. So
// when the required literals hold no blank (removed bytes that become a
// blank cannot be part of one), an occurrence in the normalised chunk is an
// occurrence in the raw bytes, except that a run of removed bytes starting
// with NUL leaves nothing and so may join parts of a literal: chunks holding
// NUL are searched allowing such gaps. The occurrences that straddle the
// unfinished line carried from the previous chunk are looked for
// separately. A chunk without any is then only counted: its line ends, and
// the normalised bytes after its last line end, which become the next
// carry.
// ---------------------------------------------------------------------------

struct RawFacts {
  std::int64_t lineEnds = 0;
  std::ptrdiff_t lastLineEnd = -1;  // index of the last byte that ends a line, -1: none
};

// Counts the line ends of raw[0, n) as the normaliser would make them, and
// finds the last one. previous and next as for Normaliser::Run.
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

// The required literal as searched in raw bytes: exactly, or with ASCII
// letters of either case.
class RawLiteral {
 public:
  RawLiteral() = default;
  RawLiteral(std::string literal, bool anyCase) : literal_(std::move(literal)), anyCase_(anyCase) {
    // The two bytes compared first: the rarest of the literal, so that few
    // places pass the first test.
    if (literal_.size() >= 2) {
      std::size_t a = 0;
      for (std::size_t i = 1; i < literal_.size(); ++i)
        if (Rank(literal_[i]) < Rank(literal_[a])) a = i;
      std::size_t b = a == 0 ? 1 : 0;
      for (std::size_t i = 0; i < literal_.size(); ++i)
        if (i != a && Rank(literal_[i]) < Rank(literal_[b])) b = i;
      first_ = std::min(a, b);
      second_ = std::max(a, b);
    }
  }

  bool Empty() const { return literal_.empty(); }

  // Whether text[0, n) may hold the literal once normalised, for a text
  // that holds NUL bytes: a run of removed bytes that starts with NUL leaves
  // nothing, so the literal's bytes may stand apart, each gap a NUL followed
  // by any control bytes. Every control byte in such a gap is taken as
  // removed, which at worst finds an occurrence that is not there.
  bool MayBeInWithGaps(const unsigned char* text, std::size_t n) const {
    const std::size_t m = literal_.size();
    if (m == 0) return true;
    const unsigned char lead = static_cast<unsigned char>(literal_[0]);
    const unsigned char lead_fold = Folds(literal_[0]) ? 0x20 : 0;
    std::size_t from = 0;
#if defined(SCAN_SSE2)
    const __m128i want = _mm_set1_epi8(static_cast<char>(lead));
    const __m128i fold = _mm_set1_epi8(static_cast<char>(lead_fold));
    // The byte after the first one is the second one or the NUL of a gap.
    const bool two = m >= 2;
    const __m128i want_next = _mm_set1_epi8(two ? literal_[1] : 0);
    const __m128i fold_next = _mm_set1_epi8(static_cast<char>(two && Folds(literal_[1]) ? 0x20 : 0));
    const __m128i zero = _mm_setzero_si128();
    for (; from + 17 <= n; from += 16) {
      const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from)), fold);
      __m128i hit = _mm_cmpeq_epi8(v, want);
      if (two) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from + 1));
        hit = _mm_and_si128(
            hit, _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(next, fold_next), want_next), _mm_cmpeq_epi8(next, zero)));
      }
      auto candidates = static_cast<unsigned>(_mm_movemask_epi8(hit));
      while (candidates != 0) {
        if (GapsMatchAt(text, n, from + static_cast<std::size_t>(__builtin_ctz(candidates)))) return true;
        candidates &= candidates - 1;
      }
    }
#endif
    for (; from < n; ++from) {
      if (static_cast<unsigned char>(text[from] | lead_fold) == lead && GapsMatchAt(text, n, from)) return true;
    }
    return false;
  }

  // Whether text[0, n) holds the literal.
  bool FoundIn(const unsigned char* text, std::size_t n) const {
    const std::size_t m = literal_.size();
    if (m == 0 || n < m) return m == 0;
    std::size_t from = 0;
#if defined(SCAN_SSE2)
    {
      const auto pattern = [&](std::size_t k) {
        const unsigned char c = static_cast<unsigned char>(literal_[k]);
        return _mm_set1_epi8(static_cast<char>(c));
      };
      const __m128i p1 = pattern(first_);
      const __m128i p2 = pattern(second_);
      const __m128i fold1 = _mm_set1_epi8(static_cast<char>(Folds(literal_[first_]) ? 0x20 : 0));
      const __m128i fold2 = _mm_set1_epi8(static_cast<char>(Folds(literal_[second_]) ? 0x20 : 0));
      for (; from + m - 1 + 16 <= n; from += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from + first_)), fold1);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from + second_)), fold2);
        auto candidates =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, p1), _mm_cmpeq_epi8(b, p2))));
        while (candidates != 0) {
          const auto bit = static_cast<std::size_t>(__builtin_ctz(candidates));
          if (EqualAt(text + from + bit)) return true;
          candidates &= candidates - 1;
        }
      }
    }
#endif
    for (; from + m <= n; ++from) {
      if (EqualAt(text + from)) return true;
    }
    return false;
  }

 private:
  // Whether the byte is a lower-case ASCII letter matched in either case.
  bool Folds(char c) const { return anyCase_ && c >= 'a' && c <= 'z'; }

  // Whether the literal starts at text[at], allowing the gaps described at
  // MayBeInWithGaps; one that runs past n is not there (the next chunk sees
  // its start in the carried bytes).
  bool GapsMatchAt(const unsigned char* text, std::size_t n, std::size_t at) const {
    std::size_t pos = at + 1;
    for (std::size_t k = 1; k < literal_.size(); ++k) {
      if (pos < n && text[pos] == 0) {
        while (pos < n && text[pos] < 0x20 && text[pos] != kTab) ++pos;
      }
      if (pos >= n) return false;
      const unsigned char want = static_cast<unsigned char>(literal_[k]);
      const unsigned char got = Folds(literal_[k]) ? static_cast<unsigned char>(text[pos] | 0x20) : text[pos];
      if (got != want) return false;
      ++pos;
    }
    return true;
  }

  bool EqualAt(const unsigned char* at) const {
    for (std::size_t k = 0; k < literal_.size(); ++k) {
      const unsigned char want = static_cast<unsigned char>(literal_[k]);
      const unsigned char got = Folds(literal_[k]) ? static_cast<unsigned char>(at[k] | 0x20) : at[k];
      if (got != want) return false;
    }
    return true;
  }

  // Rough commonness of a byte in text files: lower is rarer.
  static int Rank(char c) {
    const auto b = static_cast<unsigned char>(c);
    static constexpr std::string_view kCommon = " etaoinsrhldcumfpgwybvk\n_.,;()=";
    const std::size_t at = kCommon.find(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  }

  std::string literal_;  // lower-cased where anyCase_
  bool anyCase_ = false;
  std::size_t first_ = 0;
  std::size_t second_ = 0;
};

// A set of them: whether text holds any.
class RawLiterals {
 public:
  void Add(const std::string& literal, bool anyCase) {
    literals_.emplace_back(literal, anyCase);
    longest_ = std::max(longest_, literal.size());
  }
  bool Empty() const { return literals_.empty(); }
  std::size_t Longest() const { return longest_; }
  // Whether any may be in text[0, n) once normalised; exact unless text
  // holds NUL bytes (see RawLiteral::MayBeInWithGaps).
  bool MayBeIn(const unsigned char* text, std::size_t n, bool hasNul) const {
    for (const RawLiteral& literal : literals_) {
      if (hasNul ? literal.MayBeInWithGaps(text, n) : literal.FoundIn(text, n)) return true;
    }
    return false;
  }

 private:
  std::vector<RawLiteral> literals_;
  std::size_t longest_ = 0;
};

bool HasNul(const unsigned char* raw, std::size_t n) { return std::memchr(raw, 0, n) != nullptr; }

// ---------------------------------------------------------------------------
// One scan.
// ---------------------------------------------------------------------------

class Scan {
 public:
  Scan(RegexMatcher& matcher, std::vector<HitLine>& hits, const std::function<void(const FoundHit&)>& onHit)
      : matcher_(matcher), hits_(hits), onHit_(onHit) {}

  // Prepares the matcher and the literal search from what the compiled
  // expression tells about its matches.
  void Prepare() {
    usable_ = matcher_.IsCompiled() || matcher_.Compile();
    if (!usable_) return;
    const RegexAnalysis& analysis = matcher_.Analysis();
    literals_ = analysis.literals;
    lowers_ = !analysis.case_sensitive && !literals_.empty();
    is_literal_ = analysis.is_literal && literals_.size() == 1;
    anchored_ = analysis.anchored;
    next_.assign(literals_.size(), 0);
    folds_.clear();
    for (const std::string& literal : literals_) {
      std::string& fold = folds_.emplace_back(literal.size(), '\0');
      for (std::size_t k = 0; k < literal.size(); ++k) {
        if (lowers_ && literal[k] >= 'a' && literal[k] <= 'z') fold[k] = 0x20;
      }
    }
    bool blank = false;
    for (const std::string& literal : literals_) blank = blank || literal.find(' ') != std::string::npos;
    if (!blank) {
      for (const std::string& literal : literals_) raw_literals_.Add(literal, lowers_);
    }
  }

  // Passes over a raw chunk that cannot hold a match without normalising it
  // (see RawLiteral): counts its line ends into line_counter and leaves the
  // normalised unfinished line after its last line end in work[0, carry).
  // work[0, carry) holds the carry of the previous chunk on entry. Returns
  // false, changing nothing, when the chunk may hold a match or does not
  // suit; the caller then scans it in full.
  bool SkipChunk(const unsigned char* raw, std::size_t n, int previous, int next, bool endOfFile,
                 const Normaliser& normaliser, char* work, std::size_t& carry, std::int64_t& line_counter) {
    if (raw_literals_.Empty()) return false;
    if (carry > 0) {
      // An occurrence in the carry, or across its end into this chunk; the
      // first bytes of the chunk are taken as they stand, so they must be
      // bytes the normaliser keeps.
      const std::size_t head = std::min(n, raw_literals_.Longest() - 1);
      for (std::size_t k = 0; k < head; ++k) {
        if (raw[k] < 0x20 && raw[k] != kTab) return false;
      }
      straddle_.assign(work, carry);
      straddle_.append(reinterpret_cast<const char*>(raw), head);
      if (raw_literals_.MayBeIn(reinterpret_cast<const unsigned char*>(straddle_.data()), straddle_.size(), false))
        return false;
    }
    // A plain occurrence settles it at once; only a chunk without one that
    // holds NUL bytes needs the slower search allowing NUL-led gaps (which
    // finds the plain occurrences too).
    if (raw_literals_.MayBeIn(raw, n, false)) return false;
    if (HasNul(raw, n) && raw_literals_.MayBeIn(raw, n, true)) return false;
    if (endOfFile) {
      // Nothing follows that would need the line numbers.
      carry = 0;
      continuing_ = false;
      return true;
    }
    const RawFacts facts = CountRawLineEnds(raw, n, previous, next, normaliser.eolUnix, normaliser.eolMac);
    if (facts.lastLineEnd < 0) return false;
    const auto tail_from = static_cast<std::size_t>(facts.lastLineEnd) + 1;
    if (n - tail_from > static_cast<std::size_t>(kScanCarryBytes)) return false;
    const Normalised tail = normaliser.Run(raw + tail_from, n - tail_from, raw[tail_from - 1], next, work,
                                           /*wroteBefore=*/true);
    line_counter += facts.lineEnds;
    carry = tail.length;
    continuing_ = false;
    return true;
  }

  // Cuts and tests the lines of work[0, size), which holds lineEnds CRs.
  // Returns how many bytes at the end are left over for the next chunk.
  std::size_t CutLines(char* work, std::size_t size, std::int64_t lineEnds, std::int64_t& line_counter) {
    const std::int64_t first_line = line_counter;
    const bool skipping = !usable_ || !literals_.empty();
    searched_ = work;
    size_ = size;
    next_occurrence_ = size;
    for (std::size_t i = 0; i < literals_.size(); ++i) {
      next_[i] = FindLiteral(i, 0);
      next_occurrence_ = std::min(next_occurrence_, next_[i]);
    }

    std::size_t p = 0;
    for (;;) {
      if (skipping) {
        if (next_occurrence_ < p) NextOccurrence(p);
        // Jump over the complete lines before the line holding the next
        // occurrence, or over all of them when there is none.
        const std::size_t stop = std::min(next_occurrence_, size);
        const void* last = stop > p ? memrchr(work + p, kCR, stop - p) : nullptr;
        if (last != nullptr) {
          const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(last) - work);
          line_counter = stop == size ? first_line + lineEnds : line_counter + CountCR(work + p, q + 1 - p);
          p = q + 1;
          continuing_ = false;
        }
      }
      const void* found = std::memchr(work + p, kCR, size - p);
      if (found != nullptr) {
        const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(found) - work);
        ++line_counter;
        if (q > p && MayMatch(p, q)) TestLine(work, p, q - p, line_counter);
        p = q + 1;
        continuing_ = false;
        continue;
      }
      if (size - p <= static_cast<std::size_t>(kScanCarryBytes)) return size - p;
      // A line longer than the buffer: test the part that will not be
      // carried as a piece of its own, with a CR at its end so that "$"
      // cannot match where the piece was cut. The rest of the line does not
      // begin a line, so "^" cannot match at its start.
      const std::size_t piece_end = size - static_cast<std::size_t>(kScanCarryBytes);
      if (MayMatch(p, piece_end)) {
        const char saved = work[piece_end];
        work[piece_end] = static_cast<char>(kCR);
        TestLine(work, p, piece_end + 1 - p, line_counter + 1);
        work[piece_end] = saved;
      }
      continuing_ = true;
      return static_cast<std::size_t>(kScanCarryBytes);
    }
  }

  bool HitSeen() const { return hit_count_ > 0; }
  std::size_t HitCount() const { return hit_count_; }
  // The bytes the hits found so far take when kept (see kHitKeptCost).
  std::size_t HitBytes() const { return hit_bytes_; }
  bool Continuing() const { return continuing_; }
  void SetContinuing(bool continuing) { continuing_ = continuing; }

 private:
  // Moves the next occurrence of every literal to at or after from, and
  // next_occurrence_ to the first of them (size_ when there is none).
  void NextOccurrence(std::size_t from) {
    next_occurrence_ = size_;
    for (std::size_t i = 0; i < literals_.size(); ++i) {
      if (next_[i] < from) next_[i] = FindLiteral(i, from);
      next_occurrence_ = std::min(next_occurrence_, next_[i]);
    }
  }

  // The first occurrence of literal index in searched_ at or after from, or
  // size_. Where case is ignored the literal is in lower case and an ASCII
  // letter of the text matches it in either case (a byte ORed with its fold
  // byte, 0x20 for letters), so the text never needs a lowered copy.
  std::size_t FindLiteral(std::size_t index, std::size_t from) const {
    const std::string& literal = literals_[index];
    const std::string& fold = folds_[index];
    const char* text = searched_;
    const std::size_t size = size_;
    const std::size_t m = literal.size();
    if (m == 0) return std::min(from, size);
    const auto equal_from = [&](const char* at, std::size_t k) {
      for (; k < m; ++k) {
        if ((at[k] | fold[k]) != literal[k]) return false;
      }
      return true;
    };
#if defined(SCAN_SSE2)
    // Sixteen candidate positions at a time: only where both the first and
    // the last byte of the literal sit at the right distance is the rest
    // compared.
    const __m128i first = _mm_set1_epi8(literal.front());
    const __m128i last = _mm_set1_epi8(literal.back());
    const __m128i first_fold = _mm_set1_epi8(fold.front());
    const __m128i last_fold = _mm_set1_epi8(fold.back());
    for (; from + m - 1 + 16 <= size; from += 16) {
      const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from)), first_fold);
      const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from + m - 1)), last_fold);
      auto candidates =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
      while (candidates != 0) {
        const auto bit = static_cast<std::size_t>(__builtin_ctz(candidates));
        if (equal_from(text + from + bit, 1)) return from + bit;
        candidates &= candidates - 1;
      }
    }
#endif
    for (; from + m <= size; ++from) {
      if (equal_from(text + from, 0)) return from;
    }
    return size;
  }

  // Whether the line [p, q) may hold a match: without literals always; with
  // them, when the next occurrence of one lies inside it. A line never holds
  // part of an occurrence, since literals hold no CR; the piece of a long
  // line may, so every literal is looked at.
  bool MayMatch(std::size_t p, std::size_t q) const {
    if (!usable_) return false;
    if (anchored_ && p == 0 && continuing_) return false;
    if (literals_.empty()) return true;
    for (std::size_t i = 0; i < literals_.size(); ++i) {
      if (next_[i] >= p && next_[i] + literals_[i].size() <= q) return true;
    }
    return false;
  }

  // Tests the line of the given length at work + p.
  void TestLine(const char* work, std::size_t p, std::size_t length, std::int64_t number) {
    const char* line = work + p;
    int start = 0;
    int match_length = 0;
    if (is_literal_) {
      // The expression is its literal: the first occurrence is the match.
      start = static_cast<int>(next_occurrence_ - p);
      match_length = static_cast<int>(literals_[0].size());
    } else if (!matcher_.Find(std::string_view(line, length), &start, &match_length,
                              /*starts_line=*/!(p == 0 && continuing_))) {
      return;
    }
    ++hit_count_;
    const FoundHit hit = MakeHit(line, length, start, match_length, number);
    hit_bytes_ += hit.text.size() + kHitKeptCost;
    if (onHit_) {
      onHit_(hit);
    } else {
      hits_.push_back(HitLine{std::string(hit.text), hit.offset, hit.length, hit.lineNumber});
    }
  }

  // Lines of kHitExcerptBytes or more keep only an excerpt around the match.
  static FoundHit MakeHit(const char* line, std::size_t length, int start, int match_length, std::int64_t number) {
    FoundHit hit;
    hit.lineNumber = number;
    hit.length = match_length;
    const auto s = static_cast<std::size_t>(start);
    if (length < static_cast<std::size_t>(kHitExcerptBytes)) {
      hit.text = std::string_view(line, length);
      hit.offset = start;
    } else if (match_length < kHitExcerptBytes) {
      const int half = (kHitExcerptBytes - match_length) / 2;
      if (start < half) {
        hit.text = std::string_view(line, static_cast<std::size_t>(kHitExcerptBytes));
        hit.offset = start;
      } else {
        const std::size_t from = s - static_cast<std::size_t>(half);
        hit.text = std::string_view(line + from, std::min(length - from, static_cast<std::size_t>(kHitExcerptBytes)));
        hit.offset = half;
      }
    } else {
      hit.text = std::string_view(line + s, std::min(length - s, static_cast<std::size_t>(kHitExcerptBytes)));
      hit.offset = 0;
      hit.length = kHitExcerptBytes;
    }
    return hit;
  }

  RegexMatcher& matcher_;
  std::vector<HitLine>& hits_;
  const std::function<void(const FoundHit&)>& onHit_;
  bool usable_ = false;
  bool lowers_ = false;
  bool is_literal_ = false;
  bool anchored_ = false;
  std::vector<std::string> literals_;  // every match holds one (lowered when lowers_)
  std::vector<std::string> folds_;     // per literal byte: 0x20 where either case matches, else 0
  RawLiterals raw_literals_;           // empty when chunks cannot be skipped unread
  std::string straddle_;
  // Where CutLines searches, and the next occurrence of each literal there.
  const char* searched_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::size_t> next_;
  std::size_t next_occurrence_ = 0;
  // Whether the start of the work buffer continues a line of which a piece
  // was tested already.
  bool continuing_ = false;
  std::size_t hit_count_ = 0;
  std::size_t hit_bytes_ = 0;
};

// Reads until size bytes arrived or the file ended; -1 on a read error.
// expected: the bytes left before the end the file reported when opened;
// once they are all in, the end is taken as reached without another read.
ssize_t ReadFully(int fd, char* buffer, std::size_t size, std::int64_t expected) {
  std::size_t got = 0;
  while (got < size) {
    if (expected >= 0 && static_cast<std::int64_t>(got) >= expected) break;
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Filesystems whose files the kernel makes up as they are read: their
// reported sizes mean nothing and some never end (/proc/N/pagemap covers
// the whole address space).
bool IsPseudoFilesystem(unsigned long type) {
  switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
      return true;
    default: return false;
  }
}

// Whether the file open on fd lies on a pseudo filesystem. Files of one
// folder share their filesystem, so the last answer is kept per thread.
bool OnPseudoFilesystem(int fd, dev_t device) {
  thread_local dev_t last_device = 0;
  thread_local bool last_answer = false;
  thread_local bool known = false;
  if (known && device == last_device) return last_answer;
  struct statfs fs;
  const bool pseudo = ::fstatfs(fd, &fs) == 0 && IsPseudoFilesystem(static_cast<unsigned long>(fs.f_type));
  last_device = device;
  last_answer = pseudo;
  known = true;
  return pseudo;
}

}  // namespace

void EnableScannerBlockPass(bool enabled) {
#if defined(SCAN_HAS_PACKED_BLOCKS)
  g_packed_blocks.store(enabled && g_packed_blocks_supported);
#else
  (void)enabled;
#endif
}

int ScanFileContents(const std::string& path, RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                     const ScanOptions& options, std::vector<HitLine>& hits, bool& fullyScanned) {
  hits.clear();
  fullyScanned = false;
  if (options.opened != nullptr) *options.opened = ScannedFileInfo{};
  if (bufferSize <= kScanCarryBytes) {
    ShowMessage(QStringLiteral("Read buffer size zero"), MessageKind::Error);
    return 0;
  }
  // Non-blocking so that a FIFO without a writer cannot hang the scan; only
  // regular files are read, a device or a FIFO could deliver bytes forever.
  const int fd = ::openat(options.folder >= 0 ? options.folder : AT_FDCWD, path.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return 0;
  }
  if (options.opened != nullptr) {
    ScannedFileInfo& opened = *options.opened;
    opened.valid = true;
    opened.size = static_cast<std::int64_t>(info.st_size);
    opened.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    opened.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  }
  // Where the reported size can be trusted, the file is read to that size
  // (a file that grows meanwhile is read as it was when opened); elsewhere,
  // and for files that report no size, at most kScanPseudoFileLimit bytes.
  const bool bounded = info.st_size <= 0 || OnPseudoFilesystem(fd, info.st_dev);
  const std::int64_t size_at_open = bounded ? -1 : static_cast<std::int64_t>(info.st_size);

  Normaliser normaliser;
  normaliser.eolUnix = options.eolUnix;
  normaliser.eolMac = options.eolMac;
  Scan scan(matcher, hits, options.onHit);
  scan.Prepare();

  const auto chunk = static_cast<std::size_t>(bufferSize - kScanCarryBytes);
  const auto* raw = reinterpret_cast<const unsigned char*>(readBuffer);
  std::size_t carry = 0;
  std::int64_t line_counter = 0;
  int previous = -1;
  off_t offset = 0;
  if (const ScanResumePoint* resume = options.resumeFrom; resume != nullptr) {
    if (!resume->valid || resume->device != static_cast<std::uint64_t>(info.st_dev) ||
        resume->inode != static_cast<std::uint64_t>(info.st_ino) ||
        resume->carry.size() > static_cast<std::size_t>(kScanCarryBytes) ||
        ::lseek(fd, static_cast<off_t>(resume->offset), SEEK_SET) != static_cast<off_t>(resume->offset)) {
      ::close(fd);
      return 0;
    }
    offset = static_cast<off_t>(resume->offset);
    line_counter = resume->lineCounter;
    previous = resume->previous;
    carry = resume->carry.size();
    std::memcpy(workBuffer, resume->carry.data(), carry);
    scan.SetContinuing(resume->continuing);
  }
  for (;;) {
    if (bounded && offset >= kScanPseudoFileLimit) break;
    const ssize_t got =
        ReadFully(fd, readBuffer, chunk, size_at_open < 0 ? -1 : size_at_open - static_cast<std::int64_t>(offset));
    if (got < 0) break;
    const auto n = static_cast<std::size_t>(got);
    const bool end_of_file = n < chunk;
    offset += static_cast<off_t>(n);

    // A CR at the end of a full chunk ends a line when the first byte of the
    // next read is LF.
    int next = -1;
    if (!end_of_file && raw[n - 1] == kCR && !normaliser.eolMac) {
      unsigned char peek = 0;
      if (::pread(fd, &peek, 1, offset) == 1) next = peek;
    }
    if (scan.SkipChunk(raw, n, previous, next, end_of_file, normaliser, workBuffer, carry, line_counter)) {
      if (n > 0) previous = raw[n - 1];
      if (end_of_file) {
        fullyScanned = true;
        break;
      }
      if (options.stopRequested && options.stopRequested()) break;
      continue;
    }
    Normalised normalised = normaliser.Run(raw, n, previous, next, workBuffer + carry);
    std::size_t size = carry + normalised.length;
    if (end_of_file) {
      workBuffer[size++] = static_cast<char>(kCR);
      ++normalised.lineEnds;
    }
    if (n > 0) previous = raw[n - 1];

    carry = scan.CutLines(workBuffer, size, normalised.lineEnds, line_counter);
    std::memmove(workBuffer, workBuffer + size - carry, carry);

    if (end_of_file) {
      fullyScanned = true;
      break;
    }
    if (scan.HitSeen() && options.stopAtFirstHit && scan.HitBytes() >= options.keepHitBytes) {
      if (options.stoppedAt != nullptr) {
        ScanResumePoint& point = *options.stoppedAt;
        point.valid = true;
        point.device = static_cast<std::uint64_t>(info.st_dev);
        point.inode = static_cast<std::uint64_t>(info.st_ino);
        point.offset = static_cast<std::int64_t>(offset);
        point.lineCounter = line_counter;
        point.previous = previous;
        point.continuing = scan.Continuing();
        point.carry.assign(workBuffer, carry);
      }
      break;
    }
    if (options.stopRequested && options.stopRequested()) break;
  }
  ::close(fd);
  return static_cast<int>(std::min<std::size_t>(scan.HitCount(), static_cast<std::size_t>(INT32_MAX)));
}
