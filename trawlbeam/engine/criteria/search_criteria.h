// Everything that defines one search: the name expression, the containing
// text, the folders, the date and size ranges and the eight option flags. A
// plain value: copied, assigned and compared field by field.
//
// A search window keeps three copies: the edited one (views and criteria
// files), the running one (converted by PrepareForSearch and read by the
// engine thread, which never writes it) and the shown one (contents pane and
// export). What a running search shares across threads, the stop request and
// its sinks, belongs to its SearchRun (report/search_run.h). The criteria's
// settings, their file format and their preparation for a search live beside
// this file (criteria_settings.h, criteria_file.h, name_preparation.h).
//
// Texts are held as QString; the criteria file stores them as UTF-8 and the
// matchers receive them as UTF-8 bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "walk/local_drives.h"
#include "criteria/ole_date.h"

class CSearchCommandLineInfo;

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
  // The version the criteria-file writer produces.
  static constexpr std::int32_t kFileVersion = 336;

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

  // Every field (the criteria form tells by it whether anything changed).
  bool operator==(const SearchCriteria&) const = default;

  // --- fields, in declaration order ------------------------------------------
  QStringList LookInList;  // each entry ends with "/", or is LocalDrivesItem()
  QString namePattern;     // "Fichier": the file-name expression
  QString containingText;  // "Contenant": text or expression inside files
  bool searchSubfolders = true;
  bool containingEnabled = false;  // the check box in front of "Contenant"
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
};

// Normalises one look-in piece: blanks trimmed, trailing "/" removed, one "/"
// appended unless the piece is LocalDrivesItem() or empty. A piece made only
// of "/" is the root folder "/".
QString NormaliseLookInFolder(const QString& piece);
