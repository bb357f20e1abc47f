// One matching line of a found file, as the contents pane shows it and the
// export writes it. Very long lines are kept as an excerpt of at most
// kHitExcerptBytes around the match, so that a file of huge lines cannot make
// the result set hold whole megabyte lines per hit.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kHitExcerptBytes = 5000;

struct HitLine {
  std::string text;             // the line, or an excerpt of it (raw file bytes after normalisation)
  int offset = 0;               // byte offset of the match inside text
  int length = 0;               // byte length of the match
  std::int64_t lineNumber = 0;  // 1-based; 64-bit because a file may hold more than 2^31 line ends

  bool operator==(const HitLine&) const = default;
};
