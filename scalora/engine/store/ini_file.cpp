#include "store/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <array>

#include <sys/stat.h>

#include "files/file_system.h"
#include "files/regular_file.h"

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F; the rest equals Latin-1.
// The five undefined bytes map to the C1 controls as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString TIniFile::DecodeText(const QByteArray& data) {
  QByteArrayView bytes(data);
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  text.clear();
  text.reserve(bytes.size());
  for (char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text += (value >= 0x80 && value < 0xA0) ? QChar(kCp1252High[value - 0x80]) : QChar(value);
  }
  return text;
}

bool TIniFile::Load(const QString& fileName, QString* error) {
  sections_.clear();
  QByteArray data;
  QString reason;
  if (!ReadRegularFile(fileName, kMaxIniFileBytes, data, reason)) {
    if (error != nullptr) *error = reason;
    return false;
  }
  Parse(data);
  return true;
}

void TIniFile::Parse(const QByteArray& data) {
  sections_.clear();
  QString text = DecodeText(data);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Names by their case-folded form, so that a file of many sections or
  // keys is read in time linear in its size.
  QHash<QString, size_t> section_index;
  std::vector<QSet<QString>> keys_seen;
  size_t current = 0;
  bool in_section = false;
  for (const QStringView raw_line : QStringView(text).split(QLatin1Char('\n'))) {
    const QStringView line = raw_line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      qsizetype close = line.indexOf(QLatin1Char(']'));
      if (close < 0) close = line.size();
      const QString name = line.mid(1, close - 1).trimmed().toString();
      const QString folded = name.toCaseFolded();
      const auto found = section_index.constFind(folded);
      if (found != section_index.constEnd()) {
        current = *found;
      } else {
        current = sections_.size();
        section_index.insert(folded, current);
        sections_.push_back(TSection{name, {}});
        keys_seen.emplace_back();
      }
      in_section = true;
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (!in_section || equals < 0) continue;
    const QString key = line.left(equals).trimmed().toString();
    if (key.isEmpty()) continue;
    const QString folded = key.toCaseFolded();
    if (keys_seen[current].contains(folded)) continue;
    keys_seen[current].insert(folded);
    sections_[current].entries.push_back(TEntry{key, line.mid(equals + 1).trimmed().toString()});
  }
}

TIniFile::TSection* TIniFile::FindSection(const QString& name) {
  for (TSection& section : sections_) {
    if (section.name.compare(name, Qt::CaseInsensitive) == 0) return &section;
  }
  return nullptr;
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
  return const_cast<TIniFile*>(this)->FindSection(name);
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const {
  const TSection* found = FindSection(section);
  if (found == nullptr) return std::nullopt;
  for (const TEntry& entry : found->entries) {
    if (entry.key.compare(key, Qt::CaseInsensitive) == 0) return entry.value;
  }
  return std::nullopt;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const {
  return Value(section, key).value_or(fallback);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  TSection* found = FindSection(section);
  if (found == nullptr) {
    sections_.push_back(TSection{section, {}});
    found = &sections_.back();
  }
  for (TEntry& entry : found->entries) {
    if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
      entry.value = value;
      return;
    }
  }
  found->entries.push_back(TEntry{key, value});
}

QByteArray TIniFile::ToText() const {
  QString text;
  for (const TSection& section : sections_) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
    for (const TEntry& entry : section.entries) text += entry.key + QLatin1Char('=') + entry.value + QLatin1Char('\n');
  }
  return text.toUtf8();
}

bool TIniFile::Save(const QString& fileName) const {
  // QSaveFile follows a link and renames its temporary file over whatever
  // the link names: through a link to a device (run as root) that would put
  // a text file in place of the device. Only a regular file is replaced.
  struct stat target {};
  if (::stat(file_system::EncodePath(fileName).constData(), &target) == 0 && !S_ISREG(target.st_mode)) return false;
  const QString folder = QFileInfo(fileName).absolutePath();
  QDir().mkpath(folder);  // a failure shows up when the file is opened
  QSaveFile file(fileName);
  // A settings folder the user may write files in but not create files in
  // (the file exists, the folder is read-only) still gets its file updated.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = ToText();
  if (file.write(text) != text.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
