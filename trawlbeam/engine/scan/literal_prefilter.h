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
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scan/byte_kernels.h"

namespace scanning {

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

}  // namespace scanning
