// One matching line of a found file, as the contents pane shows it and the
// export writes it. Very long lines are kept as an excerpt of at most
// kHitExcerptBytes around the match, so that a file of huge lines cannot make
// the result set hold whole megabyte lines per hit.
//
// A file's hit lines are kept in a HitLines store: a search over big files
// full of short matching lines records millions of them, so the store keeps
// every text in one byte buffer and 24 bytes per hit beside it, instead of a
// string object (and often a heap block) per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kHitExcerptBytes = 5000;

struct HitLine {
  std::string text;             // the line, or an excerpt of it (raw file bytes after normalisation)
  int offset = 0;               // byte offset of the match inside text
  int length = 0;               // byte length of the match
  std::int64_t lineNumber = 0;  // 1-based; 64-bit because a file may hold more than 2^31 line ends

  bool operator==(const HitLine&) const = default;
};

// A hit line as a HitLines store hands it out: text points into the store
// and stays valid until the store changes.
struct HitLineRef {
  std::string_view text;
  int offset = 0;
  int length = 0;
  std::int64_t lineNumber = 0;

  // A copy that owns its text.
  operator HitLine() const { return HitLine{std::string(text), offset, length, lineNumber}; }
};

class HitLines {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = HitLineRef;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = HitLineRef;

    const_iterator() = default;
    const_iterator(const HitLines* lines, std::size_t index) : lines_(lines), index_(index) {}
    HitLineRef operator*() const { return (*lines_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

   private:
    const HitLines* lines_ = nullptr;
    std::size_t index_ = 0;
  };

  // Appends one hit. Texts and offsets beyond 65,535 bytes cannot occur
  // (excerpts are at most kHitExcerptBytes) and are cut there.
  void Add(std::string_view text, int offset, int length, std::int64_t lineNumber);
  void push_back(const HitLine& hit) { Add(hit.text, hit.offset, hit.length, hit.lineNumber); }
  void clear();
  // Makes room for count hits with textBytes of text in all.
  void reserve(std::size_t textBytes, std::size_t count) {
    text_.reserve(textBytes);
    hits_.reserve(count);
  }
  // Gives back the room reserved for more hits, once a scan is over.
  void shrink_to_fit();

  std::size_t size() const { return hits_.size(); }
  bool empty() const { return hits_.empty(); }
  HitLineRef operator[](std::size_t index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, hits_.size()}; }

  bool operator==(const HitLines& other) const;

 private:
  struct Packed {
    std::uint64_t textStart;  // in text_
    std::int64_t lineNumber;
    std::uint16_t textLength;
    std::uint16_t offset;
    std::uint16_t length;
  };
  static_assert(sizeof(Packed) <= 24, "a hit costs at most 24 bytes beside its text");

  std::string text_;
  std::vector<Packed> hits_;
};

inline void HitLines::Add(std::string_view text, int offset, int length, std::int64_t lineNumber) {
  constexpr std::size_t kMax = 0xFFFF;
  const auto clamp = [](int value) {
    return static_cast<std::uint16_t>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
  };
  if (text.size() > kMax) text = text.substr(0, kMax);
  hits_.push_back({text_.size(), lineNumber, static_cast<std::uint16_t>(text.size()), clamp(offset), clamp(length)});
  text_.append(text);
}

inline void HitLines::clear() {
  text_.clear();
  hits_.clear();
}

inline void HitLines::shrink_to_fit() {
  text_.shrink_to_fit();
  hits_.shrink_to_fit();
}

inline HitLineRef HitLines::operator[](std::size_t index) const {
  const Packed& hit = hits_[index];
  return {std::string_view(text_).substr(hit.textStart, hit.textLength), hit.offset, hit.length, hit.lineNumber};
}

inline bool HitLines::operator==(const HitLines& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    const HitLineRef a = (*this)[i];
    const HitLineRef b = other[i];
    if (a.text != b.text || a.offset != b.offset || a.length != b.length || a.lineNumber != b.lineNumber) return false;
  }
  return true;
}
