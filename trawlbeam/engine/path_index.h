// The result set's index from path to row: an open-addressing hash table of
// row numbers under the hash of each row's full path. The paths themselves
// stay in the items, so an entry is eight bytes and a million results cost
// 16 MB at most; a look-up compares paths only for entries whose 32-bit hash
// is the one asked for.
//
// Linear probing, at most half full. A removal moves the later entries of its
// run back instead of leaving a tombstone, so a set that loses and gains
// many rows never slows down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class PathIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFF'FFFFu;

  // The hash of the path folder + name; the same however the path is split.
  static std::uint32_t Hash(std::string_view folder, std::string_view name = {});

  void Insert(std::uint32_t hash, std::uint32_t row);
  // Takes out the entry of row, which was inserted under hash.
  void Erase(std::uint32_t hash, std::uint32_t row);
  // The lowest row under hash for which isPath(row) holds, or kNone. Equal
  // paths may be in a set more than once (a folder named twice in the
  // look-in list); the lowest row is the first of them in order.
  template <typename IsPath>
  std::uint32_t FindFirst(std::uint32_t hash, const IsPath& isPath) const;
  // After the rows moved: every entry's row r becomes newRow[r].
  void Renumber(const std::vector<std::uint32_t>& newRow);
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  struct Entry {
    std::uint32_t row = kNone;  // kNone: free
    std::uint32_t hash = 0;
  };
  void Grow();

  std::vector<Entry> entries_;  // a power of two of them
  std::size_t size_ = 0;
};

template <typename IsPath>
std::uint32_t PathIndex::FindFirst(std::uint32_t hash, const IsPath& isPath) const {
  if (entries_.empty()) return kNone;
  const std::size_t mask = entries_.size() - 1;
  std::uint32_t first = kNone;
  // Every entry under hash lies between its home and the next free entry.
  for (std::size_t at = hash & mask; entries_[at].row != kNone; at = (at + 1) & mask) {
    const Entry& entry = entries_[at];
    if (entry.hash == hash && entry.row < first && isPath(entry.row)) first = entry.row;
  }
  return first;
}
