// Where a search delivers its found entries, and the search window's
// collection of them.
//
// The engine only knows a ResultSink: in a window that is the document's
// ResultSet, in the unattended mode a writer that prints each item at once.
// The ResultSet is filled on the engine thread and read on the user-interface
// thread, so every operation takes its lock for its whole duration; the set
// owns clones, never the engine's own items, so the engine can reuse or free
// those as it likes.
//
// Selections of any size are looked up by path, so the set keeps an index
// from path to row (PathIndex) in step with every insertion, removal and
// sort: a look-up or a removal costs the
// same with ten results as with a million. A removal only empties the item's
// row; the emptied rows are squeezed out in one sweep by the next operation
// that counts rows (CopyRange, Sort), so that taking out a whole selection
// one path at a time is linear too.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "path_index.h"
#include "result_item.h"

class ResultSink {
 public:
  virtual ~ResultSink() = default;
  // Called on the engine thread for every accepted entry; the caller keeps
  // ownership of item.
  virtual void Add(const ResultItem& item) = 0;
};

class ResultSet : public ResultSink {
 public:
  // The sort keys, as the results list numbers its columns.
  static constexpr int kSortByName = 0;
  static constexpr int kSortByLocation = 1;
  static constexpr int kSortBySize = 2;
  static constexpr int kSortByType = 3;
  static constexpr int kSortByDate = 4;

  ResultSet();
  ~ResultSet() override;
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  // Appends a clone of item.
  void Add(const ResultItem& item) override;
  // Deletes every item, also those taken out by RemoveByPath.
  void Clear();
  int Count() const;
  // The items from start, at most count of them (fewer at the end, none when
  // start is out of range). The pointers stay valid until Clear().
  std::vector<ResultItem*> CopyRange(int start, int count) const;
  // Ascending by one of the five keys; an unknown key leaves the order alone.
  // Not stable: ties that the key's rules leave open may come in any order.
  void Sort(int key);
  // The first item whose full path is exactly path, or null.
  ResultItem* FindByPath(std::string_view path) const;
  // Takes that item out of the order. It is not deleted until Clear(),
  // because the contents pane may still show it.
  bool RemoveByPath(std::string_view path);

 private:
  // Squeezes the emptied rows out and renumbers the index; lock held.
  void CompactLocked() const;
  std::uint32_t RowOfLocked(std::string_view path, std::uint32_t hash) const;

  mutable std::mutex lock_;
  // Rows in order; a null row was taken out by RemoveByPath and is squeezed
  // out before rows are counted again. Only that sweep changes them in a
  // const operation.
  mutable std::vector<std::unique_ptr<ResultItem>> items_;
  mutable std::size_t emptied_ = 0;
  mutable PathIndex index_;
  std::vector<std::unique_ptr<ResultItem>> removed_;
};
