/*
 * Takes the folder of the running executable from /proc/self/exe, appends the window program's
 * name to it and execs that path with the caller's argv; code after the exec runs only on failure.
 */
#include "window_program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

int RunWindowProgram(char* argv[]) {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    std::fprintf(stderr, "trawlbeam: cannot find the folder of this program (/proc/self/exe): %s\n",
                 std::strerror(errno));
    return 127;
  }
  std::string path(self, std::size_t(length));
  path.erase(path.rfind('/') + 1);
  path += TRAWLBEAM_WINDOW_PROGRAM;

  ::execv(path.c_str(), argv);
  // Saved first, since fprintf may change errno before the status is chosen.
  const int error = errno;
  std::fprintf(stderr, "trawlbeam: cannot start the window program %s: %s\n", path.c_str(), std::strerror(error));
  return error == ENOENT ? 127 : 126;
}
