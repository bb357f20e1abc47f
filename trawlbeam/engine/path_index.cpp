#include "path_index.h"

std::uint32_t PathIndex::Hash(std::string_view folder, std::string_view name) {
  // FNV-1a over the bytes of both parts in turn, folded to 32 bits.
  std::uint64_t hash = 0xcbf2'9ce4'8422'2325ull;
  for (const std::string_view part : {folder, name}) {
    for (const char c : part) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x0000'0100'0000'01b3ull;
    }
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void PathIndex::Grow() {
  std::vector<Entry> old;
  old.swap(entries_);
  entries_.assign(old.empty() ? 1024 : old.size() * 2, Entry{});
  const std::size_t mask = entries_.size() - 1;
  for (const Entry& entry : old) {
    if (entry.row == kNone) continue;
    std::size_t at = entry.hash & mask;
    while (entries_[at].row != kNone) at = (at + 1) & mask;
    entries_[at] = entry;
  }
}

void PathIndex::Insert(std::uint32_t hash, std::uint32_t row) {
  if ((size_ + 1) * 2 > entries_.size()) Grow();
  const std::size_t mask = entries_.size() - 1;
  std::size_t at = hash & mask;
  while (entries_[at].row != kNone) at = (at + 1) & mask;
  entries_[at] = {row, hash};
  ++size_;
}

void PathIndex::Erase(std::uint32_t hash, std::uint32_t row) {
  if (entries_.empty()) return;
  const std::size_t mask = entries_.size() - 1;
  std::size_t hole = hash & mask;
  while (entries_[hole].row != kNone && entries_[hole].row != row) hole = (hole + 1) & mask;
  if (entries_[hole].row == kNone) return;
  // A later entry of the run moves back into the hole unless its home lies
  // after the hole (cyclically, up to the entry itself): then it must stay
  // where a probe from its home still finds it.
  for (std::size_t next = (hole + 1) & mask; entries_[next].row != kNone; next = (next + 1) & mask) {
    const std::size_t home = entries_[next].hash & mask;
    const bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (homeAfterHole) continue;
    entries_[hole] = entries_[next];
    hole = next;
  }
  entries_[hole] = Entry{};
  --size_;
}

void PathIndex::Renumber(const std::vector<std::uint32_t>& newRow) {
  for (Entry& entry : entries_)
    if (entry.row != kNone) entry.row = newRow[entry.row];
}

void PathIndex::Clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  size_ = 0;
}
