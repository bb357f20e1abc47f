// The line ends of a raw chunk, counted as the normaliser would make them
// without normalising it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scanning {

struct RawFacts {
  std::int64_t lineEnds = 0;
  std::ptrdiff_t lastLineEnd = -1;  // index of the last byte that ends a line, -1: none
};

// Counts the line ends of raw[0, n) as the normaliser would make them, and
// finds the last one. previous and next as for Normaliser::Run.
RawFacts CountRawLineEnds(const unsigned char* raw, std::size_t n, int previous, int next, bool eolUnix, bool eolMac);

}  // namespace scanning
