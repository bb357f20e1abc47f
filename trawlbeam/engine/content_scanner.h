// Reads a file in fixed chunks, cuts it into lines and records the lines the
// contents expression matches.
//
// Two buffers of equal size S: a chunk of S - 1,500 bytes is read into one
// and normalised into the other after the unfinished end of the previous
// chunk (at most 1,500 bytes), and complete lines are cut from it in place.
// Control bytes are turned into line ends, blanks or nothing, so a line
// handed to the matcher never holds a NUL. A line that does not fit is tested
// in pieces; "^" matches only at the start of the first piece. Buffers come
// from the caller so that a search allocates them once and reuses them for
// every file.
//
// When the compiled expression tells that every match contains one of a few
// literals, a raw chunk holding none of them is not normalised at all, only
// its line ends are counted; in the other chunks only the lines holding one
// are handed to the matcher. The hits are the same, the scan is many times
// faster.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hit_line.h"

class RegexMatcher;

inline constexpr int kScanBufferSize = 51500;
// The part of each buffer kept for the unfinished end of the previous chunk.
inline constexpr int kScanCarryBytes = 1500;

// One matching line as the scan finds it. text is the line or its excerpt
// (see HitLine) and points into the scan's buffers: it is valid only during
// the call that receives it.
struct FoundHit {
  std::string_view text;
  int offset = 0;
  int length = 0;
  std::int64_t lineNumber = 0;
};

// What a scan needs from its caller besides the file and the expression.
struct ScanOptions {
  bool eolUnix = true;          // a lone LF ends a line
  bool eolMac = false;          // a lone CR ends a line
  bool stopAtFirstHit = false;  // end after the chunk that held the first hit
  // Asked after every chunk; true ends the scan there. Empty: never.
  std::function<bool()> stopRequested;
  // When set, each hit line is handed here as soon as it is found and none
  // is kept in the hits vector, so a caller that writes hits out as they come
  // holds only one at a time.
  std::function<void(const FoundHit&)> onHit;
};

// Scans the file at path (raw path bytes) and returns the number of hits.
// hits and fullyScanned are cleared first; fullyScanned becomes true when the
// end of the file was reached without a read error. Files that cannot be
// opened, and anything that is not a regular file (devices, FIFOs, sockets),
// give no hits. Files of pseudo filesystems (/proc, /sys and the like) and
// files that report no size are read up to kScanPseudoFileLimit bytes at
// most, since some of them never end; one cut there is not fully scanned.
inline constexpr std::int64_t kScanPseudoFileLimit = 4 << 20;

int ScanFileContents(const std::string& path, RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                     const ScanOptions& options, std::vector<HitLine>& hits, bool& fullyScanned);

// The normaliser has a whole-block pass for processors that can shuffle
// bytes (checked at start-up) and a portable path; tests turn the block pass
// off to check that both give the same lines.
void EnableScannerBlockPass(bool enabled);
