/*
 * Reads a PO catalogue into two tables and looks texts up in them. Bytes are decoded to text, cut
 * into lines and gathered into entries by Parse; LoadFromText then files the usable entries by
 * context and by English text. A new load replaces both tables, while a file that cannot be read
 * leaves them as they were.
 */
#include "po_catalogue.h"

#include <QStringConverter>
#include <QStringDecoder>

#include "files/regular_file.h"

QString ReadTextFile(const QString& fileName, bool* ok) {
  QByteArray bytes;
  QString error;
  const bool read = ReadRegularFile(fileName, kMaxCatalogueBytes, bytes, error);
  if (ok != nullptr) *ok = read;
  if (!read) return QString();
  // Stateless makes a sequence cut off at the end count as an error too. One bad sequence rejects
  // the whole UTF-8 reading, and the same bytes are decoded again as a single-byte text.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder legacy("windows-1252");
  return legacy.isValid() ? QString(legacy.decode(bytes)) : QString::fromLatin1(bytes);
}

bool TLineReader::Next(QStringView& line) {
  if (done_) return false;
  qsizetype end = position_;
  while (end < text_.size() && text_[end] != QLatin1Char('\n') && text_[end] != QLatin1Char('\r')) ++end;
  line = text_.sliced(position_, end - position_);
  // The rest after the last break is a line as well, so "a\n" gives "a" and then an empty line,
  // and an empty text gives one empty line.
  if (end == text_.size()) {
    done_ = true;
  } else {
    const bool crlf = text_[end] == QLatin1Char('\r') && end + 1 < text_.size() && text_[end + 1] == QLatin1Char('\n');
    position_ = end + (crlf ? 2 : 1);
  }
  return true;
}

QString TPoCatalogue::Unescape(QStringView quoted) {
  QString result;
  result.reserve(quoted.size());
  for (qsizetype i = 0; i < quoted.size(); ++i) {
    const QChar c = quoted.at(i);
    if (c != QLatin1Char('\\') || i + 1 >= quoted.size()) {
      result += c;
      continue;
    }
    const QChar next = quoted.at(++i);
    switch (next.unicode()) {
      case 'n': result += QLatin1Char('\n'); break;
      case 'r': result += QLatin1Char('\r'); break;
      case 't': result += QLatin1Char('\t'); break;
      case '"': result += QLatin1Char('"'); break;
      case '\\': result += QLatin1Char('\\'); break;
      default:
        // An unknown escape keeps its backslash: \q stays \q.
        result += QLatin1Char('\\');
        result += next;
        break;
    }
  }
  return result;
}

namespace {

// The text between the first and the last double quote of a line.
QStringView QuotedPart(QStringView line) {
  const qsizetype first = line.indexOf(QLatin1Char('"'));
  const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
  if (first < 0 || last <= first) return {};
  return line.mid(first + 1, last - first - 1);
}

}  // namespace

QList<TPoEntry> TPoCatalogue::Parse(const QString& text) {
  QList<TPoEntry> entries;
  TPoEntry current;
  bool has_id = false;
  QString* target = nullptr;  // the field continuation lines append to

  // Stores the entry only if a msgid was seen, then clears everything, so flags or a context
  // without a msgid are lost.
  auto finish = [&] {
    if (has_id) entries.push_back(current);
    current = TPoEntry();
    has_id = false;
    target = nullptr;
  };

  TLineReader lines(text);
  for (QStringView raw; lines.Next(raw);) {
    const QStringView line = raw.trimmed();
    if (line.isEmpty()) {
      target = nullptr;
      continue;
    }
    if (line.startsWith(QLatin1String("#,"))) {
      // Flags stand before their msgid, so the previous entry must be closed first or it would
      // receive them. Blank lines don't close an entry.
      if (has_id) finish();
      for (const QString& flag : line.mid(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        current.Flags << flag.trimmed();
      }
      continue;
    }
    if (line.startsWith(QLatin1Char('#'))) {
      if (has_id) finish();
      continue;
    }
    if (line.startsWith(QLatin1Char('"'))) {
      if (target != nullptr) *target += Unescape(QuotedPart(line));
      continue;
    }
    if (line.startsWith(QLatin1String("msgctxt"))) {
      if (has_id) finish();
      current.Context = Unescape(QuotedPart(line));
      target = &current.Context;
    } else if (line.startsWith(QLatin1String("msgid_plural"))) {
      // Tested before "msgid", which is a prefix of it; otherwise the plural would start a new
      // entry. Its continuation lines are dropped.
      target = nullptr;
    } else if (line.startsWith(QLatin1String("msgid"))) {
      if (has_id) finish();
      has_id = true;
      current.Id = Unescape(QuotedPart(line));
      target = &current.Id;
    } else if (line.startsWith(QLatin1String("msgstr[0]")) || line.startsWith(QLatin1String("msgstr "))) {
      current.Text = Unescape(QuotedPart(line));
      target = &current.Text;
    } else {
      target = nullptr;  // further plural forms and unknown keywords
    }
  }
  finish();
  return entries;
}

bool TPoCatalogue::LoadFromFile(const QString& fileName) {
  bool ok = false;
  const QString text = ReadTextFile(fileName, &ok);
  if (!ok) return false;
  LoadFromText(text);
  return true;
}

void TPoCatalogue::LoadFromText(const QString& text) {
  by_id_.clear();
  by_text_.clear();
  for (const TPoEntry& entry : Parse(text)) {
    if (entry.Id.isEmpty()) continue;  // the header
    if (entry.Flags.contains(QLatin1String("fuzzy")) || entry.Flags.contains(QLatin1String("badformat"))) continue;
    // For a repeated context the last entry wins, for a repeated English text the first.
    if (!entry.Context.isEmpty()) by_id_.insert(entry.Context.toLower(), entry.Text);
    if (!by_text_.contains(entry.Id)) by_text_.insert(entry.Id, entry.Text);
  }
}

QString TPoCatalogue::Lookup(const QString& identifier, const QString& english) const {
  if (!identifier.isEmpty()) {
    const auto found = by_id_.constFind(identifier.toLower());
    // A context match is final: an empty translation is returned as it is, without trying the
    // English text.
    if (found != by_id_.constEnd()) return *found;
  }
  return by_text_.value(english);
}
