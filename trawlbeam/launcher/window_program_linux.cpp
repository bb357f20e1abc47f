#include "window_program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// folder (no trailing "/") joined with a relative path whose leading ".."
// steps climb out of it, so messages name a clean path.
std::string Join(std::string folder, std::string relative) {
  while (relative.rfind("../", 0) == 0 || relative == "..") {
    folder.erase(folder.rfind('/') == 0 ? 1 : folder.rfind('/'));
    relative.erase(0, relative.size() > 2 ? 3 : 2);
  }
  if (relative.empty() || relative == ".") return folder;
  return folder + (folder.back() == '/' ? "" : "/") + relative;
}

}  // namespace

int RunWindowProgram(char* argv[]) {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    std::fprintf(stderr, "trawlbeam: cannot find the folder of this program (/proc/self/exe): %s\n",
                 std::strerror(errno));
    return 127;
  }
  std::string folder(self, std::size_t(length));
  folder.erase(folder.rfind('/'));
  if (folder.empty()) folder = "/";

  // Beside this program (the build tree, an unpacked folder), else where the
  // installation puts it (<libexecdir>/trawlbeam relative to <bindir>).
  const std::string beside = Join(folder, TRAWLBEAM_WINDOW_PROGRAM);
  const std::string installed = Join(Join(folder, TRAWLBEAM_INSTALLED_WINDOW_FOLDER), TRAWLBEAM_WINDOW_PROGRAM);
  ::execv(beside.c_str(), argv);
  int error = errno;
  std::string tried = beside;
  if (error == ENOENT && installed != beside) {
    ::execv(installed.c_str(), argv);
    error = errno;
    if (error != ENOENT) tried = installed;
  }
  std::fprintf(stderr, "trawlbeam: cannot start the window program %s: %s\n", tried.c_str(), std::strerror(error));
  return error == ENOENT ? 127 : 126;
}
