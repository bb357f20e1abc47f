// Cuts normalised chunks into lines and hands the lines that may hold a
// match to the matcher, skipping with the literal prefilter the raw chunks
// that cannot hold one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "regex/regex_matcher.h"
#include "scan/byte_kernels.h"
#include "scan/content_scanner.h"
#include "scan/hit_line.h"
#include "scan/line_counting.h"
#include "scan/line_end_normaliser.h"
#include "scan/literal_prefilter.h"

namespace scanning {

class LineScanner {
 public:
  LineScanner(RegexMatcher& matcher, std::vector<HitLine>& hits, const std::function<void(const FoundHit&)>& onHit)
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

}  // namespace scanning
