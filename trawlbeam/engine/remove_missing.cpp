#include "remove_missing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "result_set.h"

namespace {

// Selections from this size up are checked on several threads: one lstat
// costs about a microsecond, so a million of them would hold the window for
// a second on one thread.
constexpr std::size_t kPathsPerThread = 16384;
constexpr unsigned kMaxThreads = 4;

// lstat: a link whose target is gone is still an entry in its folder. Only
// "no such entry" counts as missing; a folder we may no longer read does
// not prove that the entry is gone.
bool IsMissing(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::vector<char> MissingFlags(const std::vector<std::string>& paths) {
  std::vector<char> missing(paths.size(), 0);
  const auto check = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) missing[i] = IsMissing(paths[i]) ? 1 : 0;
  };
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(
      std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads), paths.size() / kPathsPerThread));
  if (threads < 2) {
    check(0, paths.size());
    return missing;
  }
  std::vector<std::thread> workers;
  const std::size_t share = (paths.size() + threads - 1) / threads;
  for (unsigned t = 1; t < threads; ++t)
    workers.emplace_back(check, std::min(paths.size(), t * share), std::min(paths.size(), (t + 1) * share));
  check(0, std::min(paths.size(), share));
  for (std::thread& worker : workers) worker.join();
  return missing;
}

}  // namespace

int RemoveMissing(ResultSet& set, const std::vector<std::string>& paths,
                  const std::function<void(std::string_view path)>& onRemoved) {
  const std::vector<char> missing = MissingFlags(paths);
  int removed = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!missing[i]) continue;
    set.RemoveByPath(paths[i]);
    if (onRemoved) onRemoved(paths[i]);
    ++removed;
  }
  return removed;
}
