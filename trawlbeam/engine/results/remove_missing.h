// After a delete from the results list, the entries that are really gone are
// taken out of the result set and the views are told about each one. The
// views are reached through a callback so that this stays free of widgets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ResultSet;

// For each path at which no file, folder or link exists any more: removes the
// item from set and calls onRemoved(path). Returns how many were removed.
int RemoveMissing(ResultSet& set, const std::vector<std::string>& paths,
                  const std::function<void(std::string_view path)>& onRemoved);
