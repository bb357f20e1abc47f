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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/hit_line.h"

class MessageSink;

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

// Where a scan that stopped early left off: everything a later scan needs to
// go on from there as if it had never stopped, so the bytes already read are
// not read again.
struct ScanResumePoint {
  bool valid = false;
  std::uint64_t device = 0;  // the file, to check that it is still the same one
  std::uint64_t inode = 0;
  std::int64_t offset = 0;       // bytes read from the file
  std::int64_t lineCounter = 0;  // line ends counted
  int previous = -1;             // the last byte read, -1: none
  bool continuing = false;       // the carry continues a line of which a piece was tested
  std::string carry;             // the normalised unfinished line
};

// What the file reported of itself when the scan opened it, so that a caller
// that needs its size or date asks nothing more of the system.
struct ScannedFileInfo {
  bool valid = false;  // the file was opened as a regular file
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;  // last write, since the Unix epoch
  std::int64_t modifiedNanoseconds = 0;
};

// What a scan needs from its caller besides the file and the expression.
struct ScanOptions {
  // When 0 or more, the path given to the scan is a name inside the folder
  // open on this descriptor (no path lookup from the root, and no length
  // limit on the full path).
  int folder = -1;
  // Receives the size and date of the file opened, when set.
  ScannedFileInfo* opened = nullptr;
  bool eolUnix = true;          // a lone LF ends a line
  bool eolMac = false;          // a lone CR ends a line
  bool stopAtFirstHit = false;  // end after the chunk that held the first hit
  // With stopAtFirstHit: go on past the first matching chunk while the hits
  // found take fewer bytes than this (their texts plus kHitKeptCost each),
  // and end after the chunk that reached it. 0: end at the first one.
  std::size_t keepHitBytes = 0;
  // When the scan ends early by the rule above, where it stopped is written
  // here (valid stays false otherwise).
  ScanResumePoint* stoppedAt = nullptr;
  // Go on from this point of an earlier scan of the same file instead of
  // starting at its beginning; a file that is no longer the same one is not
  // scanned. Line numbers go on from the earlier scan; the returned count
  // and hits hold only what this scan found.
  const ScanResumePoint* resumeFrom = nullptr;
  // Asked after every chunk; true ends the scan there. Empty: never.
  std::function<bool()> stopRequested;
  // When set, each hit line is handed here as soon as it is found and none
  // is kept in the hits vector, so a caller that writes hits out as they come
  // holds only one at a time.
  std::function<void(const FoundHit&)> onHit;
  // Where a call that cannot scan at all says so (null: stderr).
  MessageSink* messages = nullptr;
};

// Scans the file at path (raw path bytes; a name in options.folder when
// that is given) and returns the number of hits.
// hits and fullyScanned are cleared first; fullyScanned becomes true when the
// end of the file was reached without a read error. Files that cannot be
// opened, and anything that is not a regular file (devices, FIFOs, sockets),
// give no hits. Files of pseudo filesystems (/proc, /sys and the like) and
// files that report no size are read up to kScanPseudoFileLimit bytes at
// most, since some of them never end; one cut there is not fully scanned.
inline constexpr std::int64_t kScanPseudoFileLimit = 4 << 20;
// What a kept hit costs beside its text, for ScanOptions::keepHitBytes.
inline constexpr std::size_t kHitKeptCost = 24;

int ScanFileContents(const std::string& path, RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                     const ScanOptions& options, std::vector<HitLine>& hits, bool& fullyScanned);

// The normaliser has a whole-block pass for processors that can shuffle
// bytes (checked at start-up) and a portable path; tests turn the block pass
// off to check that both give the same lines.
void EnableScannerBlockPass(bool enabled);
