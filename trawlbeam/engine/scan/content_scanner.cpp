/*
 * Searches one regular file for matching lines, a chunk at a time, so that memory use doesn't grow
 * with file size. Each chunk read goes through the normaliser into the work buffer behind the
 * unfinished line left by the chunk before, and the line scanner then cuts and matches the lines
 * there. The carry, the line counter and the previous byte link one round to the next, and are
 * also what a stopped scan saves so that a later call can go on from that point.
 */
#include "scan/content_scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "regex/regex_matcher.h"
#include "report/message_sink.h"
#include "scan/byte_kernels.h"
#include "scan/file_source.h"
#include "scan/line_end_normaliser.h"
#include "scan/line_scanner.h"

using scanning::kCR;
using scanning::LineScanner;
using scanning::Normalised;
using scanning::Normaliser;
using scanning::OnPseudoFilesystem;
using scanning::ReadFully;

int ScanFileContents(const std::string& path, RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                     const ScanOptions& options, std::vector<HitLine>& hits, bool& fullyScanned) {
  // Reset before any early return, so a failure reports no hits and an incomplete scan. A resumed
  // call starts from an empty list too: hits of the earlier call are gone unless the caller moved
  // them elsewhere.
  hits.clear();
  fullyScanned = false;
  if (options.opened != nullptr) *options.opened = ScannedFileInfo{};
  if (bufferSize <= kScanCarryBytes) {
    StderrSink fallback;
    (options.messages != nullptr ? *options.messages : static_cast<MessageSink&>(fallback))
        .Show(QStringLiteral("Read buffer size zero"), MessageKind::Error);
    return 0;
  }
  // Non-blocking so that a FIFO without a writer cannot hang the scan; only
  // regular files are read, a device or a FIFO could deliver bytes forever.
  const int fd = ::openat(options.folder >= 0 ? options.folder : AT_FDCWD, path.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat info;
  // Checked on the open descriptor, not the path, so the type, size and identity belong to the
  // very file that is read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return 0;
  }
  if (options.opened != nullptr) {
    ScannedFileInfo& opened = *options.opened;
    opened.valid = true;
    opened.size = static_cast<std::int64_t>(info.st_size);
    opened.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    opened.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  }
  // Where the reported size can be trusted, the file is read to that size
  // (a file that grows meanwhile is read as it was when opened); elsewhere,
  // and for files that report no size, at most kScanPseudoFileLimit bytes.
  const bool bounded = info.st_size <= 0 || OnPseudoFilesystem(fd, info.st_dev);
  const std::int64_t size_at_open = bounded ? -1 : static_cast<std::int64_t>(info.st_size);

  Normaliser normaliser;
  normaliser.eolUnix = options.eolUnix;
  normaliser.eolMac = options.eolMac;
  LineScanner scan(matcher, hits, options.onHit);
  scan.Prepare();

  // At least 1 after the check at the top. The rest of bufferSize is left for the carry.
  const auto chunk = static_cast<std::size_t>(bufferSize - kScanCarryBytes);
  const auto* raw = reinterpret_cast<const unsigned char*>(readBuffer);
  std::size_t carry = 0;
  std::int64_t line_counter = 0;
  int previous = -1;
  off_t offset = 0;
  if (const ScanResumePoint* resume = options.resumeFrom; resume != nullptr) {
    // The saved offset and carry mean something only in the same file, so another device or inode
    // ends the call with 0.
    if (!resume->valid || resume->device != static_cast<std::uint64_t>(info.st_dev) ||
        resume->inode != static_cast<std::uint64_t>(info.st_ino) ||
        resume->carry.size() > static_cast<std::size_t>(kScanCarryBytes) ||
        ::lseek(fd, static_cast<off_t>(resume->offset), SEEK_SET) != static_cast<off_t>(resume->offset)) {
      ::close(fd);
      return 0;
    }
    offset = static_cast<off_t>(resume->offset);
    line_counter = resume->lineCounter;
    previous = resume->previous;
    carry = resume->carry.size();
    std::memcpy(workBuffer, resume->carry.data(), carry);
    scan.SetContinuing(resume->continuing);
  }
  for (;;) {
    if (bounded && offset >= kScanPseudoFileLimit) break;
    const ssize_t got =
        ReadFully(fd, readBuffer, chunk, size_at_open < 0 ? -1 : size_at_open - static_cast<std::int64_t>(offset));
    if (got < 0) break;
    const auto n = static_cast<std::size_t>(got);
    // A short read marks the end. With a chunk of 4096, a file of 8192 bytes takes a third round
    // with n = 0, hence the n > 0 tests before raw[n - 1].
    const bool end_of_file = n < chunk;
    offset += static_cast<off_t>(n);

    // A CR at the end of a full chunk ends a line when the first byte of the
    // next read is LF.
    int next = -1;
    // pread leaves the file position alone, so the peeked byte is read again with the next chunk.
    if (!end_of_file && raw[n - 1] == kCR && !normaliser.eolMac) {
      unsigned char peek = 0;
      if (::pread(fd, &peek, 1, offset) == 1) next = peek;
    }
    if (scan.SkipChunk(raw, n, previous, next, end_of_file, normaliser, workBuffer, carry, line_counter)) {
      if (n > 0) previous = raw[n - 1];
      if (end_of_file) {
        fullyScanned = true;
        break;
      }
      if (options.stopRequested && options.stopRequested()) break;
      continue;
    }
    Normalised normalised = normaliser.Run(raw, n, previous, next, workBuffer + carry);
    std::size_t size = carry + normalised.length;
    // The added CR ends a last line that has no line end of its own; the work buffer needs room
    // for this extra byte.
    if (end_of_file) {
      workBuffer[size++] = static_cast<char>(kCR);
      ++normalised.lineEnds;
    }
    if (n > 0) previous = raw[n - 1];

    // The unfinished tail moves to the front: with size 100 and carry 12, bytes 88 to 99 go to 0
    // to 11.
    carry = scan.CutLines(workBuffer, size, normalised.lineEnds, line_counter);
    std::memmove(workBuffer, workBuffer + size - carry, carry);

    if (end_of_file) {
      fullyScanned = true;
      break;
    }
    // Tested after the end of file, so a hit in the last chunk counts as a full scan and leaves no
    // resume point.
    if (scan.HitSeen() && options.stopAtFirstHit && scan.HitBytes() >= options.keepHitBytes) {
      if (options.stoppedAt != nullptr) {
        ScanResumePoint& point = *options.stoppedAt;
        point.valid = true;
        point.device = static_cast<std::uint64_t>(info.st_dev);
        point.inode = static_cast<std::uint64_t>(info.st_ino);
        point.offset = static_cast<std::int64_t>(offset);
        point.lineCounter = line_counter;
        point.previous = previous;
        point.continuing = scan.Continuing();
        point.carry.assign(workBuffer, carry);
      }
      break;
    }
    if (options.stopRequested && options.stopRequested()) break;
  }
  ::close(fd);
  return static_cast<int>(std::min<std::size_t>(scan.HitCount(), static_cast<std::size_t>(INT32_MAX)));
}
