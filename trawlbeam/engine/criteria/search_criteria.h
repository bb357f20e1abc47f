// Everything that defines one search: the name expression, the containing
// text, the folders, the date and size ranges and the eight option flags.
//
// A search window keeps three copies: the edited one (views and criteria
// files), the running one (converted by PrepareForSearch and read by the
// engine thread) and the shown one (contents pane and export). Copies are
// plain assignments; the lock is never copied because it guards the one field
// the user-interface thread may still write while the engine reads the
// running copy: the stop flag.
//
// Texts are held as QString; the criteria file stores them as UTF-8 and the
// matchers receive them as UTF-8 bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>

#include "walk/local_drives.h"
#include "criteria/ole_date.h"

class CSearchCommandLineInfo;
class ResultSink;

// Modification-date criterion. Dates are OLE Automation dates (days since
// 30 December 1899, the fraction being the time of day); the enabled fields
// are 32-bit ints used as bools because that is how the criteria file holds them.
struct DateRange {
  double afterDate = kInvalidOleDate;   // "Après": a file passes when not before it
  double beforeDate = kInvalidOleDate;  // "Avant": a file passes when not after it
  std::int32_t afterEnabled = 0;
  std::int32_t beforeEnabled = 0;

  bool operator==(const DateRange&) const = default;
};

// Size criterion, in bytes (the user interface shows kilobytes: bytes / 1024).
struct SizeRange {
  std::uint64_t minBytes = 0;  // "Plus de": a file passes when size >= minBytes
  std::uint64_t maxBytes = 0;  // "Moins de": a file passes when size <= maxBytes
  std::int32_t minEnabled = 0;
  std::int32_t maxEnabled = 0;

  bool operator==(const SizeRange&) const = default;
};

class SearchCriteria {
 public:
  // The version the writer produces.
  static constexpr std::int32_t kFileVersion = 336;

  // The defaults below with an empty look-in list; nothing is read from the
  // settings or the command line (scratch copies for pages and wizards, the
  // running and shown copies).
  SearchCriteria();
  // The criteria of a new search: the look-in list is [DefaultFolder()], the
  // eight option flags are read from the settings when RememberOptions is on,
  // then the application's command line is applied.
  static SearchCriteria FromSettings();

  // Copies every field except the lock.
  SearchCriteria(const SearchCriteria& other);
  SearchCriteria& operator=(const SearchCriteria& other);

  // Compares every field that a copy carries (used by tests and by the
  // criteria form to tell whether anything changed).
  bool operator==(const SearchCriteria& other) const;

  // --- the stop flag, always under the lock --------------------------------
  void SetStopRequested(bool stop);
  bool IsStopRequested() const;
  std::mutex& Lock() const { return lock_; }

  // --- look-in folders -----------------------------------------------------
  // Replaces the look-in list by the folders named in text (separated by ";",
  // blanks trimmed, each ending with exactly one "/"), or by
  // [LocalDrivesItem()] when text is exactly that label. A text that names
  // nothing gives [DefaultFolder()].
  void SetLookIn(const QString& text);
  // joined: every entry separated by ";"; otherwise the first entry (empty
  // when the list is empty).
  QString GetLookInText(bool joined) const;

  // --- command line ----------------------------------------------------------
  // Copies the values given on the command line into the criteria when the
  // application is starting (the first search window), or when -pa or -o was
  // given; otherwise does nothing.
  void ApplyCommandLine(const CSearchCommandLineInfo& commandLine, bool applicationStarting);
  // The same with the command line and start-up state registered below; does
  // nothing when no command line is registered.
  void ApplyCommandLine();

  // --- settings --------------------------------------------------------------
  // Writes the eight option flags as 0 or 1 when RememberOptions is on.
  void SaveOptions() const;

  // --- criteria files (".srf") ------------------------------------------------
  // The file body, version 336.
  QByteArray Serialize() const;
  // Reads a file body over the current values (flags missing from older
  // versions keep theirs). All or nothing: on a truncated or corrupt body the
  // criteria stay unchanged and errorText (when given) says why. After a
  // successful read the command line is applied once more when -po was given.
  bool Deserialize(const QByteArray& body, QString* errorText = nullptr);
  // File helpers over the two above; errorText carries the message to show.
  bool SaveToFile(const QString& path, QString* errorText = nullptr) const;
  bool LoadFromFile(const QString& path, QString* errorText = nullptr);

  // Converts and validates a running copy before a search. Implemented with
  // the name preparation code.
  bool PrepareForSearch(QString& errorText);

  // --- fields, in declaration order ------------------------------------------
  bool StopRequested = false;  // read and written only under Lock()
  QStringList LookInList;      // each entry ends with "/", or is LocalDrivesItem()
  QString namePattern;         // "Fichier": the file-name expression
  QString containingText;      // "Contenant": text or expression inside files
  bool searchSubfolders = true;
  bool containingEnabled = false;    // the check box in front of "Contenant"
  ResultSink* resultSink = nullptr;  // set on the running copy only; not owned
  bool MatchFilenameCase = false;
  bool MatchContentsCase = false;
  bool AutoConvertToDos = true;       // name field is a DOS wildcard expression
  bool TreatContentsAsRegExp = true;  // false: containing text is literal
  bool ExcludeFilename = false;       // keep the names that do not match
  bool OnePhaseSearch = false;        // scan contents during the walk
  bool EOLUnix = true;                // a lone LF ends a line: on by default on Linux
  bool EOLMac = false;                // a lone CR ends a line
  DateRange dateRange;
  SizeRange sizeRange;

 private:
  void CopyFrom(const SearchCriteria& other);

  mutable std::mutex lock_;
};

// The application's parsed command line, registered once by the application
// object (null unregisters); the record must outlive its registration.
void SetApplicationCommandLine(const CSearchCommandLineInfo* commandLine);
const CSearchCommandLineInfo* ApplicationCommandLine();
// True only while the start-up search window is being created.
void SetApplicationStarting(bool starting);
bool ApplicationStarting();

// Normalises one look-in piece: blanks trimmed, trailing "/" removed, one "/"
// appended unless the piece is LocalDrivesItem() or empty. A piece made only
// of "/" is the root folder "/".
QString NormaliseLookInFolder(const QString& piece);
