#include "result_set.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "utf8_case.h"

namespace {

// The working arrays of a sort. Sorting a million results takes tens of
// megabytes for a moment, and touching fresh memory page by page can cost as
// much as the sort itself; arrays from 2 MiB up are therefore asked for in
// huge pages where the system hands them out on request, and given back when
// the sort ends.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

template <typename T>
struct ScratchAllocator {
  using value_type = T;
  ScratchAllocator() = default;
  template <typename U>
  ScratchAllocator(const ScratchAllocator<U>&) {}
  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory) throw std::bad_alloc();
    madvise(memory, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t count) {
    if (count * sizeof(T) < kHugePage) {
      ::operator delete(memory);
    } else {
      std::free(memory);
    }
  }
  template <typename U>
  bool operator==(const ScratchAllocator<U>&) const {
    return true;
  }
};

template <typename T>
using Scratch = std::vector<T, ScratchAllocator<T>>;

// The name-rule keys of one item, made once before the sort. The lowered
// names and folders live in one shared buffer, so that a sort of a million
// items makes no allocation per item and comparisons never reach into the
// items themselves.
struct SortEntry {
  const char* name;    // lowered
  const char* folder;  // lowered
  std::uint32_t nameSize;
  std::uint32_t folderSize;
  std::uint32_t index;  // position before the sort
  int kind;
};

int CompareBytes(const char* a, std::size_t aSize, const char* b, std::size_t bSize) {
  // Unsigned byte order of lowered UTF-8 is the order of the code points.
  const int c = std::memcmp(a, b, std::min(aSize, bSize));
  if (c != 0) return c;
  return aSize < bSize ? -1 : (aSize > bSize ? 1 : 0);
}

int CompareBytes(const std::string& a, const std::string& b) {
  return CompareBytes(a.data(), a.size(), b.data(), b.size());
}

// Folders before files, then name, then folder, all ignoring case.
bool NameBefore(const SortEntry& a, const SortEntry& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (const int c = CompareBytes(a.name, a.nameSize, b.name, b.nameSize); c != 0) return c < 0;
  return CompareBytes(a.folder, a.folderSize, b.folder, b.folderSize) < 0;
}

// The rank of every item's type text (lowered), items of equal text sharing
// one rank. A file's type follows from the text after the last dot of its
// name, so the type is asked for once per kind and extension, not per item.
std::vector<std::int64_t> TypeRanks(const std::vector<std::unique_ptr<ResultItem>>& items) {
  std::unordered_map<std::string, std::string> typeOfGroup;
  std::vector<const std::string*> itemType(items.size());
  std::string group;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ResultItem& item = *items[i];
    const std::string& name = item.Name();
    const std::size_t dot = name.rfind('.');
    group.assign(1, static_cast<char>('0' + item.Kind()));
    if (dot == std::string::npos) {
      group.push_back('-');
    } else {
      group.push_back('.');
      group.append(name, dot + 1, std::string::npos);
    }
    auto found = typeOfGroup.find(group);
    if (found == typeOfGroup.end())
      found = typeOfGroup.emplace(group, TextToLower(item.TypeText()).toStdString()).first;
    itemType[i] = &found->second;
  }
  std::vector<std::string> distinct;
  distinct.reserve(typeOfGroup.size());
  for (const auto& entry : typeOfGroup) distinct.push_back(entry.second);
  std::sort(distinct.begin(), distinct.end(),
            [](const std::string& a, const std::string& b) { return CompareBytes(a, b) < 0; });
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::unordered_map<std::string, std::int64_t> rankOfType;
  for (std::size_t r = 0; r < distinct.size(); ++r) rankOfType.emplace(distinct[r], static_cast<std::int64_t>(r));
  std::vector<std::int64_t> ranks(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) ranks[i] = rankOfType[*itemType[i]];
  return ranks;
}

// A size, type rank or date with the item's kind and position.
struct NumberKey {
  std::int64_t primary;
  std::uint32_t index;
  std::int32_t kind;
};

// Byte `digit` of a key's order value: digits 0-3 are the kind, 4-11 the
// number, least significant first, with the sign bits flipped so that
// unsigned byte order is signed order.
unsigned KeyDigit(const NumberKey& key, int digit) {
  if (digit < 4) return ((static_cast<std::uint32_t>(key.kind) ^ 0x8000'0000u) >> (8 * digit)) & 0xFFu;
  return static_cast<unsigned>(
      ((static_cast<std::uint64_t>(key.primary) ^ (std::uint64_t{1} << 63)) >> (8 * (digit - 4))) & 0xFFu);
}

// Orders keys by number, then kind, keeping the given order of equal keys.
// A least-significant-digit radix sort: one pass counts every byte, then one
// pass moves the keys for each byte that is not the same in all of them (a
// date or a size differs in three to five). For a million keys that is a few
// sweeps over memory where a comparison sort makes twenty.
void SortNumberKeys(Scratch<NumberKey>& keys) {
  constexpr int kDigits = 12;
  const std::size_t count = keys.size();
  if (count < 2) return;
  std::vector<std::array<std::uint32_t, 256>> histogram(kDigits);
  for (auto& counts : histogram) counts.fill(0);
  for (const NumberKey& key : keys)
    for (int digit = 0; digit < kDigits; ++digit) ++histogram[digit][KeyDigit(key, digit)];
  Scratch<NumberKey> other;
  for (int digit = 0; digit < kDigits; ++digit) {
    std::array<std::uint32_t, 256>& counts = histogram[digit];
    if (counts[KeyDigit(keys[0], digit)] == count) continue;  // all keys share this byte
    std::uint32_t offset = 0;
    for (std::uint32_t& slot : counts) {
      const std::uint32_t here = slot;
      slot = offset;
      offset += here;
    }
    if (other.empty()) other.resize(count);
    for (const NumberKey& key : keys) other[counts[KeyDigit(key, digit)]++] = key;
    keys.swap(other);
  }
}

bool HasPath(const ResultItem& item, std::string_view path) {
  const std::string& folder = item.Folder();
  const std::string& name = item.Name();
  return path.size() == folder.size() + name.size() && path.substr(0, folder.size()) == folder &&
         path.substr(folder.size()) == name;
}

std::uint32_t HashOf(const ResultItem& item) { return PathIndex::Hash(item.Folder(), item.Name()); }

}  // namespace

ResultSet::ResultSet() { items_.reserve(500); }

ResultSet::~ResultSet() = default;

void ResultSet::Add(const ResultItem& item) {
  std::unique_ptr<ResultItem> copy = item.Clone();
  const std::uint32_t hash = HashOf(*copy);
  std::lock_guard<std::mutex> guard(lock_);
  index_.Insert(hash, static_cast<std::uint32_t>(items_.size()));
  items_.push_back(std::move(copy));
}

void ResultSet::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  items_.clear();
  removed_.clear();
  index_.Clear();
  emptied_ = 0;
}

int ResultSet::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(items_.size() - emptied_);
}

void ResultSet::CompactLocked() const {
  if (emptied_ == 0) return;
  std::vector<std::uint32_t> newRow(items_.size(), PathIndex::kNone);
  std::size_t kept = 0;
  for (std::size_t row = 0; row < items_.size(); ++row) {
    if (!items_[row]) continue;
    newRow[row] = static_cast<std::uint32_t>(kept);
    if (kept != row) items_[kept] = std::move(items_[row]);
    ++kept;
  }
  items_.resize(kept);
  index_.Renumber(newRow);
  emptied_ = 0;
}

std::vector<ResultItem*> ResultSet::CopyRange(int start, int count) const {
  std::lock_guard<std::mutex> guard(lock_);
  CompactLocked();
  std::vector<ResultItem*> range;
  if (start < 0 || count <= 0 || static_cast<std::size_t>(start) >= items_.size()) return range;
  const std::size_t end = std::min(items_.size(), static_cast<std::size_t>(start) + static_cast<std::size_t>(count));
  range.reserve(end - static_cast<std::size_t>(start));
  for (std::size_t i = static_cast<std::size_t>(start); i < end; ++i) range.push_back(items_[i].get());
  return range;
}

namespace {

// Lowers the names and folders of entries[begin, end) into buffer and points
// the entries at them.
void LowerNames(const std::vector<std::unique_ptr<ResultItem>>& items, Scratch<SortEntry>& entries, std::size_t begin,
                std::size_t end, Scratch<char>& buffer) {
  std::size_t total = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const ResultItem& item = *items[entries[i].index];
    total += item.Name().size() + item.Folder().size();
  }
  buffer.resize(total);
  char* out = buffer.data();
  for (std::size_t i = begin; i < end; ++i) {
    const ResultItem& item = *items[entries[i].index];
    SortEntry& entry = entries[i];
    entry.name = out;
    entry.nameSize = static_cast<std::uint32_t>(item.Name().size());
    Utf8ToLowerInto(item.Name(), out);
    out += item.Name().size();
    entry.folder = out;
    entry.folderSize = static_cast<std::uint32_t>(item.Folder().size());
    Utf8ToLowerInto(item.Folder(), out);
    out += item.Folder().size();
  }
}

// Puts items into the order the sorted keys give: key i holds the position
// before the sort of the item that goes to i. The items are gathered into a
// new array, whose reads do not depend on each other and so overlap, where
// following the permutation's cycles in place waits for every read in turn.
// The path index follows: the item from row key.index is now at row i.
template <typename Key>
void PlaceInOrder(std::vector<std::unique_ptr<ResultItem>>& items, Scratch<Key>& keys, PathIndex& index) {
  std::vector<std::unique_ptr<ResultItem>> sorted;
  sorted.reserve(std::max(items.capacity(), keys.size()));
  std::vector<std::uint32_t> newRow(keys.size());
  for (const Key& key : keys) {
    newRow[key.index] = static_cast<std::uint32_t>(sorted.size());
    sorted.push_back(std::move(items[key.index]));
  }
  items.swap(sorted);
  index.Renumber(newRow);
}

}  // namespace

void ResultSet::Sort(int key) {
  if (key < kSortByName || key > kSortByDate) return;
  std::lock_guard<std::mutex> guard(lock_);
  CompactLocked();
  // The items move only once the new order is complete, so that a failed
  // allocation on the way leaves the set as it was.
  Scratch<char> lowered;
  if (key == kSortByName || key == kSortByLocation) {
    Scratch<SortEntry> entries(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      entries[i].index = static_cast<std::uint32_t>(i);
      entries[i].kind = items_[i]->Kind();
    }
    LowerNames(items_, entries, 0, entries.size(), lowered);
    if (key == kSortByName) {
      std::sort(entries.begin(), entries.end(), NameBefore);
    } else {
      std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (const int c = CompareBytes(a.folder, a.folderSize, b.folder, b.folderSize); c != 0) return c < 0;
        return NameBefore(a, b);
      });
    }
    PlaceInOrder(items_, entries, index_);
  } else {
    // The number first, on small keys that move cheaply; names are lowered
    // and compared only inside runs of equal numbers and kinds, which is
    // where the name rule decides.
    std::vector<std::int64_t> typeRanks;
    if (key == kSortByType) typeRanks = TypeRanks(items_);
    Scratch<NumberKey> keys(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const ResultItem& item = *items_[i];
      NumberKey& number = keys[i];
      number.index = static_cast<std::uint32_t>(i);
      number.kind = item.Kind();
      switch (key) {
        case kSortBySize:
          // Sizes as signed values: a folder's all-ones size is -1 and comes
          // first.
          number.primary = static_cast<std::int64_t>(item.Size());
          break;
        case kSortByType: number.primary = typeRanks[i]; break;
        default: number.primary = item.LastWrite(); break;
      }
    }
    SortNumberKeys(keys);
    Scratch<SortEntry> run;
    for (std::size_t begin = 0; begin < keys.size();) {
      std::size_t end = begin + 1;
      while (end < keys.size() && keys[end].primary == keys[begin].primary && keys[end].kind == keys[begin].kind) ++end;
      if (end - begin > 1) {
        run.resize(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
          run[i - begin].index = keys[i].index;
          run[i - begin].kind = keys[i].kind;
        }
        LowerNames(items_, run, 0, run.size(), lowered);
        std::sort(run.begin(), run.end(), NameBefore);
        for (std::size_t i = begin; i < end; ++i) keys[i].index = run[i - begin].index;
      }
      begin = end;
    }
    PlaceInOrder(items_, keys, index_);
  }
}

std::uint32_t ResultSet::RowOfLocked(std::string_view path, std::uint32_t hash) const {
  return index_.FindFirst(hash, [&](std::uint32_t row) { return items_[row] && HasPath(*items_[row], path); });
}

ResultItem* ResultSet::FindByPath(std::string_view path) const {
  const std::uint32_t hash = PathIndex::Hash(path);
  std::lock_guard<std::mutex> guard(lock_);
  const std::uint32_t row = RowOfLocked(path, hash);
  return row == PathIndex::kNone ? nullptr : items_[row].get();
}

bool ResultSet::RemoveByPath(std::string_view path) {
  const std::uint32_t hash = PathIndex::Hash(path);
  std::lock_guard<std::mutex> guard(lock_);
  const std::uint32_t row = RowOfLocked(path, hash);
  if (row == PathIndex::kNone) return false;
  index_.Erase(hash, row);
  removed_.push_back(std::move(items_[row]));
  ++emptied_;
  return true;
}
