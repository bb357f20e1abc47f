// main() of a program's window tests: the first argument names the test file
// to run; the rest goes to QtTest.
#include "window_test_main.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace window_tests {
namespace {

std::map<std::string, Runner>& Tests() {
  static std::map<std::string, Runner> tests;
  return tests;
}

// "/path/to/gui/shell_test.cpp" -> "shell_test"
std::string Stem(const char* path) {
  std::string name = path;
  if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

bool Register(const char* sourceFile, Runner run) { return Tests().emplace(Stem(sourceFile), run).second; }

}  // namespace window_tests

int main(int argc, char* argv[]) {
  const auto& tests = window_tests::Tests();
  if (argc >= 2) {
    if (const auto found = tests.find(argv[1]); found != tests.end()) {
      // The test sees the command line its own program would have seen.
      std::vector<char*> args{argv[0]};
      args.insert(args.end(), argv + 2, argv + argc);
      args.push_back(nullptr);
      return found->second(argc - 1, args.data());
    }
    std::fprintf(stderr, "%s: no window test named '%s'\n", argv[0], argv[1]);
  }
  std::fprintf(stderr, "usage: %s TEST [QtTest options...]\ntests:", argv[0]);
  for (const auto& [name, run] : tests) std::fprintf(stderr, " %s", name.c_str());
  std::fputc('\n', stderr);
  return 2;
}
