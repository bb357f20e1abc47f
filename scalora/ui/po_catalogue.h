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

  // Every entry of a PO text in file order, the header entry included.
  static QList<TPoEntry> Parse(const QString& text);
  // The content of a PO string literal without its quotes, unescaped.
  static QString Unescape(QStringView quoted);

 private:
  QHash<QString, QString> by_id_;
  QHash<QString, QString> by_text_;
};

// Reads a text file as UTF-8 when it is valid UTF-8, else as Windows-1252.
QString ReadTextFile(const QString& fileName, bool* ok = nullptr);
