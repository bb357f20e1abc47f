#include "scan/line_end_normaliser.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "scan/byte_kernels.h"
#include "scan/content_scanner.h"

namespace scanning {

namespace {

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

}  // namespace

Normalised Normaliser::Run(const unsigned char* in, std::size_t n, int previous, int next, char* out,
                           bool wroteBefore) const {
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

}  // namespace scanning

void EnableScannerBlockPass(bool enabled) {
#if defined(SCAN_HAS_PACKED_BLOCKS)
  scanning::g_packed_blocks.store(enabled && scanning::g_packed_blocks_supported);
#else
  (void)enabled;
#endif
}
