/*
 * Builds, compares, copies, saves and reloads the description of a search. Values reach an object
 * by layers: settings first, then the registered command line, or a criteria file decoded into a
 * scratch copy and then optionally overridden by the same command line. Look-in text from the
 * command line or a file goes through SetLookIn, so folders are stored in one normalised form.
 * Serialize and Deserialize must agree word for word, because the format carries no field names.
 * The stop flag alone is guarded by a mutex; the other fields rely on nobody writing them while
 * another thread reads.
 */
#include "search_criteria.h"

#include <QFile>
#include <QSaveFile>

#include <atomic>

#include "command_line_info.h"
#include "criteria_file.h"
#include "settings_store.h"
#include "small_file.h"

namespace {

// Borrowed, not owned: the atomic protects the pointer, not the object behind it, which must stay
// alive while criteria can still be built or loaded. Null means no command line applies.
std::atomic<const CSearchCommandLineInfo*> g_command_line{nullptr};
std::atomic<bool> g_starting{false};

// Criteria files are a few hundred bytes; anything this large is not one,
// and refusing it keeps a stray huge file from being read whole.
constexpr qint64 kMaxCriteriaFileSize = 1024 * 1024;

// The oldest files carried no version; their first word is containingEnabled
// and their dates are preceded by a status word.
constexpr std::int32_t kFirstVersionedFile = 259;
// Internal marker rather than a value expected in files: Deserialize assigns it whenever the first
// word is below 259.
constexpr std::int32_t kUnversionedSchema = 256;

// Reduces any nonzero word to 1, so a flag stored as -1 loads as 1 and is written back as 1.
std::int32_t AsFlag(std::int32_t value) { return value != 0 ? 1 : 0; }

}  // namespace

void SetApplicationCommandLine(const CSearchCommandLineInfo* commandLine) { g_command_line.store(commandLine); }
const CSearchCommandLineInfo* ApplicationCommandLine() { return g_command_line.load(); }
void SetApplicationStarting(bool starting) { g_starting.store(starting); }
bool ApplicationStarting() { return g_starting.load(); }

// Gives a folder exactly one trailing separator: " /home/a// " becomes "/home/a/" and "///"
// becomes "/". The local drives item passes through without a separator, since the engine
// recognises it by exact comparison. Blank input comes back empty, which SetLookIn uses to drop
// it.
QString NormaliseLookInFolder(const QString& piece) {
  QString folder = piece.trimmed();
  if (folder == LocalDrivesItem()) return folder;
  // Must be worked out before the loop below, which leaves the same empty string for "///" as for
  // blank input.
  const bool only_separators = !folder.isEmpty() && folder.count(QLatin1Char('/')) == folder.size();
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  // Stripping the separators would turn the root folder into nothing.
  if (only_separators) return QStringLiteral("/");
  // The second comparison catches the drives item typed with a trailing separator, which matches
  // only once that has been stripped.
  if (folder.isEmpty() || folder == LocalDrivesItem()) return folder;
  return folder + QLatin1Char('/');
}

SearchCriteria::SearchCriteria() = default;

SearchCriteria SearchCriteria::FromSettings() {
  SearchCriteria c;
  c.LookInList = {NormaliseLookInFolder(DefaultFolder())};
  if (settings::Read(settings::kRememberOptions)) {
    c.MatchFilenameCase = settings::Read(settings::kMatchFilenameCase, c.MatchFilenameCase);
    c.MatchContentsCase = settings::Read(settings::kMatchContentsCase, c.MatchContentsCase);
    c.AutoConvertToDos = settings::Read(settings::kAutoConvertToDos, c.AutoConvertToDos);
    c.TreatContentsAsRegExp = settings::Read(settings::kTreatContentsAsRegExp, c.TreatContentsAsRegExp);
    c.ExcludeFilename = settings::Read(settings::kExcludeFilename, c.ExcludeFilename);
    c.OnePhaseSearch = settings::Read(settings::kOnePhaseSearch, c.OnePhaseSearch);
    c.EOLUnix = settings::Read(settings::kEOLUnix, c.EOLUnix);
    c.EOLMac = settings::Read(settings::kEOLMac, c.EOLMac);
  }
  // Comes last so that switches given at startup win over the remembered options and the default
  // folder.
  c.ApplyCommandLine();
  return c;
}

SearchCriteria::SearchCriteria(const SearchCriteria& other) { CopyFrom(other); }

SearchCriteria& SearchCriteria::operator=(const SearchCriteria& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// Written by hand because a std::mutex member cannot be copied; each object keeps its own lock. A
// new field must be added here and in operator==, or copies lose it silently. The stop flag is
// copied too, so a copy of stopped criteria starts out stopped.
void SearchCriteria::CopyFrom(const SearchCriteria& other) {
  // The two locks are taken one after the other, never together, so copies
  // made in either direction cannot deadlock.
  const bool stop = other.IsStopRequested();
  SetStopRequested(stop);
  namePattern = other.namePattern;
  containingText = other.containingText;
  searchSubfolders = other.searchSubfolders;
  containingEnabled = other.containingEnabled;
  resultSink = other.resultSink;
  MatchFilenameCase = other.MatchFilenameCase;
  MatchContentsCase = other.MatchContentsCase;
  AutoConvertToDos = other.AutoConvertToDos;
  TreatContentsAsRegExp = other.TreatContentsAsRegExp;
  ExcludeFilename = other.ExcludeFilename;
  OnePhaseSearch = other.OnePhaseSearch;
  dateRange = other.dateRange;
  sizeRange = other.sizeRange;
  LookInList = other.LookInList;
  EOLUnix = other.EOLUnix;
  EOLMac = other.EOLMac;
}

// Compares run state as well as the search itself: equal patterns and folders still differ when
// the stop flags or result sinks do.
bool SearchCriteria::operator==(const SearchCriteria& other) const {
  return IsStopRequested() == other.IsStopRequested() && LookInList == other.LookInList &&
         namePattern == other.namePattern && containingText == other.containingText &&
         searchSubfolders == other.searchSubfolders && containingEnabled == other.containingEnabled &&
         resultSink == other.resultSink && MatchFilenameCase == other.MatchFilenameCase &&
         MatchContentsCase == other.MatchContentsCase && AutoConvertToDos == other.AutoConvertToDos &&
         TreatContentsAsRegExp == other.TreatContentsAsRegExp && ExcludeFilename == other.ExcludeFilename &&
         OnePhaseSearch == other.OnePhaseSearch && EOLUnix == other.EOLUnix && EOLMac == other.EOLMac &&
         dateRange == other.dateRange && sizeRange == other.sizeRange;
}

void SearchCriteria::SetStopRequested(bool stop) {
  const std::lock_guard<std::mutex> guard(lock_);
  StopRequested = stop;
}

bool SearchCriteria::IsStopRequested() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return StopRequested;
}

// Replaces the whole list, which never ends up without an entry. For example " /a ;;/b//" gives
// "/a/" and "/b/", while ";" alone falls back to the default folder.
void SearchCriteria::SetLookIn(const QString& text) {
  if (text == LocalDrivesItem()) {
    LookInList = {LocalDrivesItem()};
    return;
  }
  QStringList folders;
  for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString folder = NormaliseLookInFolder(piece);
    if (!folder.isEmpty()) folders.append(folder);
  }
  if (folders.isEmpty()) folders.append(NormaliseLookInFolder(DefaultFolder()));
  LookInList = folders;
}

// The joined form is what Serialize stores and SetLookIn splits again; otherwise only the first
// folder is returned, or an empty string for an empty list.
QString SearchCriteria::GetLookInText(bool joined) const {
  if (joined) return LookInList.join(QLatin1Char(';'));
  return LookInList.isEmpty() ? QString() : LookInList.first();
}

// Overwrites only the fields whose switch was given. Outside startup nothing changes unless
// always_apply or destination_given is set.
void SearchCriteria::ApplyCommandLine(const CSearchCommandLineInfo& commandLine, bool applicationStarting) {
  if (!applicationStarting && !commandLine.always_apply && !commandLine.destination_given) return;
  if (commandLine.look_in_given) SetLookIn(commandLine.look_in);
  if (commandLine.file_name_given) namePattern = commandLine.file_name;
  if (commandLine.containing_given) {
    containingText = commandLine.containing;
    // Giving the text also turns the contents test on, even if the text is empty.
    containingEnabled = true;
  }
  if (commandLine.subfolders_given) searchSubfolders = commandLine.subfolders;
  if (commandLine.match_filename_case_given) MatchFilenameCase = commandLine.match_filename_case;
  if (commandLine.match_contents_case_given) MatchContentsCase = commandLine.match_contents_case;
  if (commandLine.auto_convert_to_dos_given) AutoConvertToDos = commandLine.auto_convert_to_dos;
  if (commandLine.treat_contents_as_regexp_given) TreatContentsAsRegExp = commandLine.treat_contents_as_regexp;
  if (commandLine.exclude_filename_given) ExcludeFilename = commandLine.exclude_filename;
}

void SearchCriteria::ApplyCommandLine() {
  if (const CSearchCommandLineInfo* commandLine = ApplicationCommandLine()) {
    ApplyCommandLine(*commandLine, ApplicationStarting());
  }
}

// Writes the same keys FromSettings reads. With remembering off, the values already stored are
// left alone.
void SearchCriteria::SaveOptions() const {
  if (!settings::Read(settings::kRememberOptions)) return;
  settings::Write(settings::kMatchFilenameCase, MatchFilenameCase);
  settings::Write(settings::kMatchContentsCase, MatchContentsCase);
  settings::Write(settings::kAutoConvertToDos, AutoConvertToDos);
  settings::Write(settings::kTreatContentsAsRegExp, TreatContentsAsRegExp);
  settings::Write(settings::kExcludeFilename, ExcludeFilename);
  settings::Write(settings::kOnePhaseSearch, OnePhaseSearch);
  settings::Write(settings::kEOLUnix, EOLUnix);
  settings::Write(settings::kEOLMac, EOLMac);
}

// OnePhaseSearch and the two EOL options are not part of the format, nor are the stop flag and the
// result sink.
QByteArray SearchCriteria::Serialize() const {
  ArchiveWriter out;
  out.WriteInt32(kFileVersion);
  out.WriteInt32(TreatContentsAsRegExp ? 1 : 0);
  out.WriteInt32(ExcludeFilename ? 1 : 0);
  out.WriteInt32(containingEnabled ? 1 : 0);
  out.WriteInt32(searchSubfolders ? 1 : 0);
  out.WriteInt32(AutoConvertToDos ? 1 : 0);
  out.WriteInt32(MatchContentsCase ? 1 : 0);
  out.WriteInt32(MatchFilenameCase ? 1 : 0);
  out.WriteInt32(AsFlag(dateRange.afterEnabled));
  out.WriteInt32(AsFlag(dateRange.beforeEnabled));
  // The flags above go after then before, but the dates go before then after; sizes likewise put
  // the maximum first. Both values of a pair have the same width, so a swap would load without an
  // error and exchange the limits.
  out.WriteDouble(dateRange.beforeDate);
  out.WriteDouble(dateRange.afterDate);
  out.WriteInt32(AsFlag(sizeRange.minEnabled));
  out.WriteInt32(AsFlag(sizeRange.maxEnabled));
  out.WriteUInt64(sizeRange.maxBytes);
  out.WriteUInt64(sizeRange.minBytes);
  out.WriteString(containingText);
  out.WriteString(namePattern);
  out.WriteString(GetLookInText(true));
  return out.bytes();
}

bool SearchCriteria::Deserialize(const QByteArray& body, QString* errorText) {
  // Everything goes into a copy first, so a file that breaks off halfway
  // leaves these criteria exactly as they were.
  SearchCriteria loaded(*this);
  ArchiveReader in(body);
  const std::int32_t version_word = in.ReadInt32();
  std::int32_t schema = version_word;
  // A first word of 1 or 0 is itself the containing flag, so no further word is read for it. With
  // 259 the flag is the next word; from 260 two more flags precede it. Options an older file lacks
  // keep their current values through the copy.
  if (version_word < kFirstVersionedFile) {
    schema = kUnversionedSchema;
    loaded.containingEnabled = version_word != 0;
  } else if (version_word == kFirstVersionedFile) {
    loaded.containingEnabled = in.ReadInt32() != 0;
  } else if (version_word == 260 || version_word == 261 || version_word == kFileVersion) {
    loaded.TreatContentsAsRegExp = in.ReadInt32() != 0;
    loaded.ExcludeFilename = in.ReadInt32() != 0;
    loaded.containingEnabled = in.ReadInt32() != 0;
  }
  loaded.searchSubfolders = in.ReadInt32() != 0;
  loaded.AutoConvertToDos = in.ReadInt32() != 0;
  loaded.MatchContentsCase = in.ReadInt32() != 0;
  loaded.MatchFilenameCase = in.ReadInt32() != 0;
  loaded.dateRange.afterEnabled = AsFlag(in.ReadInt32());
  loaded.dateRange.beforeEnabled = AsFlag(in.ReadInt32());
  if (schema == kUnversionedSchema) in.ReadInt32();  // status word, ignored
  loaded.dateRange.beforeDate = in.ReadDouble();
  // The unversioned layout has a status word before each date; leaving either unread would shift
  // every later field by four bytes.
  if (schema == kUnversionedSchema) in.ReadInt32();
  loaded.dateRange.afterDate = in.ReadDouble();
  loaded.sizeRange.minEnabled = AsFlag(in.ReadInt32());
  loaded.sizeRange.maxEnabled = AsFlag(in.ReadInt32());
  loaded.sizeRange.maxBytes = in.ReadUInt64();
  loaded.sizeRange.minBytes = in.ReadUInt64();
  loaded.containingText = in.ReadString();
  loaded.namePattern = in.ReadString();
  const QString look_in = in.ReadString();
  // Checked once after all the reads, before anything reaches this object; values read past a
  // failure are discarded with the copy.
  if (!in.ok()) {
    if (errorText) *errorText = QStringLiteral("Unexpected file format.");
    return false;
  }
  loaded.SetLookIn(look_in);
  *this = loaded;
  // Applied after the assignment, which would otherwise undo the switches. The startup condition
  // in ApplyCommandLine still holds here.
  if (const CSearchCommandLineInfo* commandLine = ApplicationCommandLine();
      commandLine && commandLine->override_loaded) {
    ApplyCommandLine(*commandLine, ApplicationStarting());
  }
  return true;
}

bool SearchCriteria::SaveToFile(const QString& path, QString* errorText) const {
  QSaveFile file(path);
  const QByteArray body = Serialize();
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open,
  // short write or failed commit leaves an existing criteria file intact.
  if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
    if (errorText) *errorText = QStringLiteral("An unexpected error occurred while writing %1.").arg(path);
    return false;
  }
  return true;
}

// On failure the criteria stay unchanged and errorText, which may be null, receives the reason.
bool SearchCriteria::LoadFromFile(const QString& path, QString* errorText) {
  // Only a regular file, opened without blocking: a FIFO or a device named
  // on the command line must not hold the program before its window.
  QByteArray body;
  switch (ReadSmallFile(path, kMaxCriteriaFileSize, &body)) {
    case SmallFileStatus::kRead: return Deserialize(body, errorText);
    // An oversized file is reported as a format error, like one that breaks off early, rather than
    // as a read error.
    case SmallFileStatus::kTooLarge:
      if (errorText) *errorText = QStringLiteral("Unexpected file format.");
      return false;
    default:
      if (errorText) *errorText = QStringLiteral("An unexpected error occurred while reading %1.").arg(path);
      return false;
  }
}
