/*
 * Edits a sectioned key=value file as a list of lines, holding no contents between calls. Each
 * read or write loads the file afresh, finds the section with FindSection and, where a key is
 * wanted, scans its body with KeyOf. Writers go through LinesToUpdate, which refuses a file that
 * exists but cannot be read, then change the list and hand it to WriteLines, which replaces the
 * whole file. SetFile has to come before SetSection, because it clears the section.
 */
#include "ini_file.h"

#include <QFile>

#include <optional>

#include "error_report.h"
#include "text_file.h"

namespace tessary {
namespace {

// The section name of a "[name]" line, trimmed.
std::optional<QString> SectionOf(const QString& line) {
  const QString t = line.trimmed();
  if (t.startsWith(u'[')) {
    const qsizetype close = t.indexOf(u']');
    // The text starts with '[', so a found ']' is at 1 or later and only the -1 of a missing one
    // fails; such a line is treated as body text.
    if (close > 0) return t.mid(1, close - 1).trimmed();
  }
  return std::nullopt;
}

// The key name of a "key=value" line; comments (";") are not keys.
std::optional<QString> KeyOf(const QString& line) {
  const QString t = line.trimmed();
  if (t.startsWith(u';')) return std::nullopt;
  const qsizetype eq = t.indexOf(u'=');
  if (eq < 0) return std::nullopt;
  return t.left(eq).trimmed();
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Line range of a section's body: [first, end). first = -1 when missing.
struct SectionRange {
  qsizetype header = -1;
  qsizetype end = -1;
};

SectionRange FindSection(const QStringList& lines, const QString& section) {
  SectionRange range;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto name = SectionOf(lines.at(i));
    if (!name) continue;
    // The next header of whatever name ends the section, so when a section name occurs twice only
    // the first one is seen.
    if (range.header >= 0) {
      range.end = i;
      return range;
    }
    if (SameName(*name, section)) range.header = i;
  }
  if (range.header >= 0) range.end = lines.size();
  return range;
}

}  // namespace

void clsIniFile::SetFile(const QString& file) {
  file_ = file;
  section_.clear();
}

QStringList clsIniFile::ReadLines(ReadFailure* failure) const {
  const FileBytes file = ReadRegularFile(file_, kConfigFileCap);
  if (failure) *failure = file.failure;
  if (file.failure != ReadFailure::kNone) return {};
  return SplitLines(DecodeText(file.bytes));
}

QStringList clsIniFile::LinesToUpdate() const {
  ReadFailure failure = ReadFailure::kNone;
  QStringList lines = ReadLines(&failure);
  // A file that exists but could not be read is not replaced by the few
  // keys being written: its contents would be lost.
  if (failure == ReadFailure::kDenied) throw TessaryError(kErrPermissionDenied);
  // A missing file passes with no lines, so the first SetValue creates it.
  if (failure != ReadFailure::kNone && failure != ReadFailure::kMissing) throw TessaryError(kErrPathFileAccess);
  return lines;
}

void clsIniFile::WriteLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + u'\n';
  ReplaceFileContents(file_, text.toUtf8());
}

QString clsIniFile::GetValue(const QString& ValueName, const QString& Default, bool& Fail) const {
  QString value = Default;
  const QStringList lines = ReadLines();
  const SectionRange range = FindSection(lines, section_);
  if (range.header >= 0) {
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
      const auto key = KeyOf(lines.at(i));
      if (key && SameName(*key, ValueName)) {
        const QString& line = lines.at(i);
        // Cuts at the first '=', so "a=b=c" gives "b=c".
        value = line.mid(line.indexOf(u'=') + 1).trimmed();
        break;
      }
    }
  }
  // The limit also applies to a Default used for a missing key; a Default returned below for an
  // empty value is not cut.
  value.truncate(kMaxValueLength);
  if (value.isEmpty()) {
    Fail = true;
    return Default;
  }
  Fail = false;
  return value;
}

QString clsIniFile::GetValue(const QString& ValueName, const QString& Default) const {
  bool fail = false;
  return GetValue(ValueName, Default, fail);
}

void clsIniFile::SetValue(const QString& ValueName, const QString& vData) {
  QStringList lines = LinesToUpdate();
  const QString entry = ValueName + u'=' + vData;
  const SectionRange range = FindSection(lines, section_);
  if (range.header < 0) {
    lines.append(u'[' + section_ + u']');
    lines.append(entry);
    WriteLines(lines);
    return;
  }
  qsizetype last_content = range.header;
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const auto key = KeyOf(lines.at(i));
    if (key && SameName(*key, ValueName)) {
      lines[i] = entry;
      WriteLines(lines);
      return;
    }
    if (!lines.at(i).trimmed().isEmpty()) last_content = i;
  }
  // A new key goes after the section's last line that is not blank.
  lines.insert(last_content + 1, entry);
  WriteLines(lines);
}

void clsIniFile::DeleteSection(const QString& SectionName) {
  QStringList lines = LinesToUpdate();
  const SectionRange range = FindSection(lines, SectionName);
  if (range.header < 0) return;
  lines.remove(range.header, range.end - range.header);
  WriteLines(lines);
}

void clsIniFile::DeleteKey(const QString& KeyName) {
  QStringList lines = LinesToUpdate();
  const SectionRange range = FindSection(lines, section_);
  if (range.header < 0) return;
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const auto key = KeyOf(lines.at(i));
    if (key && SameName(*key, KeyName)) {
      lines.removeAt(i);
      WriteLines(lines);
      return;
    }
  }
}

}  // namespace tessary
