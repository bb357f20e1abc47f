#include "result_set.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "utf8_case.h"

namespace {

// The comparison keys of one item, lowered once before the sort instead of at
// every comparison.
struct SortEntry {
  ResultItem* item;
  std::size_t index;   // position before the sort
  std::string name;    // lowered
  std::string folder;  // lowered
  std::string type;    // lowered, only for the type key
};

int CompareBytes(const std::string& a, const std::string& b) {
  // Unsigned byte order of lowered UTF-8 is the order of the code points.
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Folders before files, then name, then folder, all ignoring case.
bool NameBefore(const SortEntry& a, const SortEntry& b) {
  const int ka = a.item->Kind();
  const int kb = b.item->Kind();
  if (ka != kb) return ka < kb;
  if (const int c = CompareBytes(a.name, b.name); c != 0) return c < 0;
  return CompareBytes(a.folder, b.folder) < 0;
}

bool HasPath(const ResultItem& item, std::string_view path) {
  const std::string& folder = item.Folder();
  const std::string& name = item.Name();
  return path.size() == folder.size() + name.size() && path.substr(0, folder.size()) == folder &&
         path.substr(folder.size()) == name;
}

}  // namespace

ResultSet::ResultSet() { items_.reserve(500); }

ResultSet::~ResultSet() = default;

void ResultSet::Add(const ResultItem& item) {
  std::unique_ptr<ResultItem> copy = item.Clone();
  std::lock_guard<std::mutex> guard(lock_);
  items_.push_back(std::move(copy));
}

void ResultSet::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  items_.clear();
  removed_.clear();
}

int ResultSet::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(items_.size());
}

std::vector<ResultItem*> ResultSet::CopyRange(int start, int count) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<ResultItem*> range;
  if (start < 0 || count <= 0 || static_cast<std::size_t>(start) >= items_.size()) return range;
  const std::size_t end = std::min(items_.size(), static_cast<std::size_t>(start) + static_cast<std::size_t>(count));
  range.reserve(end - static_cast<std::size_t>(start));
  for (std::size_t i = static_cast<std::size_t>(start); i < end; ++i) range.push_back(items_[i].get());
  return range;
}

void ResultSet::Sort(int key) {
  if (key < kSortByName || key > kSortByDate) return;
  std::lock_guard<std::mutex> guard(lock_);
  // The items stay owned by items_ until the new order is complete, so that a
  // failed allocation on the way leaves the set as it was.
  std::vector<SortEntry> entries;
  entries.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    ResultItem* item = items_[i].get();
    SortEntry entry{item, i, Utf8ToLower(item->Name()), Utf8ToLower(item->Folder()), {}};
    if (key == kSortByType) entry.type = TextToLower(item->TypeText()).toStdString();
    entries.push_back(std::move(entry));
  }

  switch (key) {
    case kSortByName:
      std::sort(entries.begin(), entries.end(), NameBefore);
      break;
    case kSortByLocation:
      std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (const int c = CompareBytes(a.folder, b.folder); c != 0) return c < 0;
        return NameBefore(a, b);
      });
      break;
    case kSortBySize:
      // Sizes as signed values: a folder's all-ones size is -1 and comes
      // first. Compared directly rather than by subtraction, which could
      // overflow.
      std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        const auto sa = static_cast<std::int64_t>(a.item->Size());
        const auto sb = static_cast<std::int64_t>(b.item->Size());
        if (sa != sb) return sa < sb;
        return NameBefore(a, b);
      });
      break;
    case kSortByType:
      std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (const int c = CompareBytes(a.type, b.type); c != 0) return c < 0;
        return NameBefore(a, b);
      });
      break;
    case kSortByDate:
      std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (a.item->LastWrite() != b.item->LastWrite()) return a.item->LastWrite() < b.item->LastWrite();
        return NameBefore(a, b);
      });
      break;
  }

  std::vector<std::unique_ptr<ResultItem>> sorted;
  sorted.reserve(std::max<std::size_t>(items_.capacity(), entries.size()));
  for (const SortEntry& entry : entries) sorted.push_back(std::move(items_[entry.index]));
  items_.swap(sorted);
}

ResultItem* ResultSet::FindByPath(std::string_view path) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const std::unique_ptr<ResultItem>& item : items_)
    if (HasPath(*item, path)) return item.get();
  return nullptr;
}

bool ResultSet::RemoveByPath(std::string_view path) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (HasPath(**it, path)) {
      removed_.push_back(std::move(*it));
      items_.erase(it);
      return true;
    }
  }
  return false;
}
