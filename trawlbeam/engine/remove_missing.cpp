#include "remove_missing.h"

#include <sys/stat.h>

#include <cerrno>

#include "result_set.h"

int RemoveMissing(ResultSet& set, const std::vector<std::string>& paths,
                  const std::function<void(std::string_view path)>& onRemoved) {
  int removed = 0;
  for (const std::string& path : paths) {
    // lstat: a link whose target is gone is still an entry in its folder.
    // Only "no such entry" counts as missing; a folder we may no longer read
    // does not prove that the entry is gone.
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) continue;
    set.RemoveByPath(path);
    if (onRemoved) onRemoved(path);
    ++removed;
  }
  return removed;
}
