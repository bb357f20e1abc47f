// Found entries: a ResultItem is one file or folder a search accepted, with
// the matching lines found in it. The engine builds one per accepted entry and
// hands it to the run's ResultSink; the result set keeps a clone, the
// batch writer prints it at once. Everything the views and the export need
// from an item goes through the virtual operations here, so that a folder
// (no size, no contents) and a file answer each in their own way.
//
// Paths are kept as the bytes the file system gave (UTF-8 on any sane
// system): the scanner opens them as they are and the export writes them as
// they are, so a name that is not valid UTF-8 still works. The *Text()
// accessors decode them for display.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/hit_line.h"

class RegexMatcher;
class SearchCriteria;
class SearchRun;

// A file time: 100-nanosecond intervals since 1 January 1601 UTC, signed so
// that times before 1601 still order correctly. This covers any time a Linux
// file system can report within about +-29,000 years.
using FileTime = std::int64_t;

// st_mtim to FileTime, saturating at the ends of the range.
FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
// Milliseconds since the Unix epoch, rounded towards the past.
std::int64_t FileTimeToUnixMs(FileTime time);
// The time in local time, to the whole second (rounded towards the past), as
// the date columns show it and the date bounds compare it.
QDateTime FileTimeToLocalDateTime(FileTime time);

// Path bytes as the file system gave them, decoded for display.
QString PathText(std::string_view bytes);

// Anything that accepts a run of bytes: the export's in-memory stream, the
// batch output file.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  virtual void Write(std::string_view bytes) = 0;
};

struct ScanResumePoint;
struct ScannedFileInfo;
class ResultItem;

// A result sink that writes each file's hit lines out when it receives the
// file instead of keeping them (the -o writer). A scan for such a sink that
// would stop after its first matching chunk goes on while the hits it keeps
// stay few, so that most files are read once and on the scanning threads;
// where a scan stopped all the same is handed to the sink, which writes the
// rest of the hits from there.
class HitStreamingSink {
 public:
  virtual ~HitStreamingSink() = default;
  // The bytes of hits (see ScanOptions::keepHitBytes) a scan may keep.
  virtual std::size_t HitBytesToKeep() const = 0;
  // Called on the scanning thread when the scan of item stopped early.
  virtual void ScanStopped(const ResultItem& item, ScanResumePoint&& point) = 0;
};

class ResultItem {
 public:
  static constexpr int kFolderKind = 1;
  static constexpr int kFileKind = 2;
  // The size a folder carries: all ones, which is -1 as a signed value and so
  // sorts before every file.
  static constexpr std::uint64_t kNoSize = ~std::uint64_t{0};

  virtual ~ResultItem();

  // Reads the file and records its matching lines (see content_scanner.h);
  // returns the number of hits. A folder does nothing and returns 0.
  virtual int ScanContents(RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                           const SearchCriteria* criteria, bool stopAtFirstHit, const SearchRun* run = nullptr) = 0;
  // A complete scan with buffers of its own.
  virtual int RescanContents(RegexMatcher& matcher, const SearchCriteria* criteria, const SearchRun* run = nullptr) = 0;
  // A new item of the same kind with every field and every hit copied.
  virtual std::unique_ptr<ResultItem> Clone() const = 0;
  virtual int Kind() const = 0;
  // "%d Ko" for a file, empty for a folder.
  virtual QString SizeText() const = 0;
  // Full path, separator, size text, separator, date text, "\n".
  virtual void WriteResultLine(ByteWriter& writer, std::string_view separator) const;
  // The hit lines ("number", separator, text, "\n"), then one blank line when
  // there were any. A file whose scan stopped early and whose criteria
  // search contents is rescanned completely first.
  virtual void WriteHitLines(RegexMatcher& matcher, const SearchCriteria& criteria, ByteWriter& writer,
                             std::string_view separator, const SearchRun* run = nullptr);
  // The same for the hits as they were recorded, without any rescan.
  void WriteRecordedHitLines(ByteWriter& writer, std::string_view separator) const;
  // Rescans the file completely when its scan stopped early and criteria
  // search contents, so that Hits() holds every matching line.
  void CompleteScan(RegexMatcher& matcher, const SearchCriteria& criteria, const SearchRun* run = nullptr);
  // "path   (size,  date)" for a file, "path   (date)" for a folder.
  virtual std::string DescribeItem() const = 0;
  // The file type name, or "File Folder".
  virtual QString TypeText() const = 0;

  // The last-write time in the user's short date and time format; the time
  // is left out at exactly midnight; empty when the time cannot be converted.
  QString DateText() const;

  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }
  std::string FullPath() const { return folder_ + name_; }
  QString FolderText() const;
  QString NameText() const;
  QString FullPathText() const;

  bool FullyScanned() const { return fullyScanned_; }
  const HitLines& Hits() const { return hits_; }
  int HitCount() const { return static_cast<int>(hits_.size()); }
  std::uint64_t Size() const { return size_; }
  FileTime LastWrite() const { return lastWrite_; }

 protected:
  ResultItem(std::string folder, std::string name, std::uint64_t size, FileTime lastWrite);
  ResultItem(const ResultItem&) = default;
  ResultItem& operator=(const ResultItem&) = default;

  std::string folder_;  // ends with "/"
  std::string name_;
  bool fullyScanned_ = false;
  HitLines hits_;
  std::uint64_t size_ = 0;
  FileTime lastWrite_ = 0;
};

class FileResult : public ResultItem {
 public:
  FileResult(std::string folder, std::string name, std::uint64_t size, FileTime lastWrite);

  int ScanContents(RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                   const SearchCriteria* criteria, bool stopAtFirstHit, const SearchRun* run = nullptr) override;
  int RescanContents(RegexMatcher& matcher, const SearchCriteria* criteria, const SearchRun* run = nullptr) override;
  std::unique_ptr<ResultItem> Clone() const override;
  int Kind() const override { return kFileKind; }
  QString SizeText() const override;
  std::string DescribeItem() const override;
  QString TypeText() const override;

 protected:
  // ScanContents with the file opened by its name in the folder open on
  // folder (-1: by its full path); opened, when given, receives the size
  // and date the open file reported.
  int ScanContentsIn(int folder, ScannedFileInfo* opened, RegexMatcher& matcher, char* workBuffer, char* readBuffer,
                     int bufferSize, const SearchCriteria* criteria, bool stopAtFirstHit,
                     const SearchRun* run = nullptr);
};

class FolderResult : public ResultItem {
 public:
  FolderResult(std::string folder, std::string name, FileTime lastWrite);

  int ScanContents(RegexMatcher& matcher, char* workBuffer, char* readBuffer, int bufferSize,
                   const SearchCriteria* criteria, bool stopAtFirstHit, const SearchRun* run = nullptr) override;
  int RescanContents(RegexMatcher& matcher, const SearchCriteria* criteria, const SearchRun* run = nullptr) override;
  std::unique_ptr<ResultItem> Clone() const override;
  int Kind() const override { return kFolderKind; }
  QString SizeText() const override;
  std::string DescribeItem() const override;
  QString TypeText() const override;
};
