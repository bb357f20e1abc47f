// TPoCatalogue: one gettext PO catalogue read into memory for lookups.
// Texts are found by identifier first (the entry's msgctxt, compared in
// lower case: "unit.name" for resource texts, CLASS.COMPONENT.PROPERTY for
// window texts), then by the English text (msgid). Entries flagged fuzzy or
// badformat are left out; an entry with an empty translation gives the
// English text. After loading the catalogue is only read, so the batch
// worker may look texts up while the window does too.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

struct TPoEntry {
  QString Context;  // msgctxt
  QString Id;       // msgid
  QString Text;     // msgstr (msgstr[0] for plural entries)
  QStringList Flags;
};

class TPoCatalogue {
 public:
  // Reads the file; false when it cannot be read. A catalogue that was read
  // replaces what this object held.
  bool LoadFromFile(const QString& fileName);
  void LoadFromText(const QString& text);

  // The translation, or an empty text when the catalogue has none (the
  // caller then keeps its English text).
  QString Lookup(const QString& identifier, const QString& english) const;
  bool IsEmpty() const { return by_id_.isEmpty() && by_text_.isEmpty(); }

  // Every entry of a PO text in file order, the header entry included; in
  // time linear in the text's size.
  static QList<TPoEntry> Parse(const QString& text);
  // The content of a PO string literal without its quotes, unescaped.
  static QString Unescape(QStringView quoted);

 private:
  QHash<QString, QString> by_id_;
  QHash<QString, QString> by_text_;
};

// No catalogue is this large; a bigger file is not one.
inline constexpr qint64 kMaxCatalogueBytes = 16 << 20;

// Reads a catalogue as UTF-8 when it is valid UTF-8, else as Windows-1252:
// only a regular file of at most kMaxCatalogueBytes (files/regular_file.h).
QString ReadTextFile(const QString& fileName, bool* ok = nullptr);

// The lines of a text one after the other, split at CR LF, LF or CR, as
// views into the text (no list of copies of a large text is made).
class TLineReader {
 public:
  explicit TLineReader(QStringView text) : text_(text) {}
  // False after the last line.
  bool Next(QStringView& line);

 private:
  QStringView text_;
  qsizetype position_ = 0;
  bool done_ = false;
};
