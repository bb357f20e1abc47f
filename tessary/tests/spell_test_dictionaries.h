// The system's American English and French dictionaries for the spelling
// tests (installed by ./suite), and small dictionaries written on the spot.
#pragma once

#include <QFileInfo>
#include <QString>

#include "spell_dictionaries.h"
#include "test_files.h"

namespace tessary::testing {

// The system dictionary of a code, or one with an empty code when it is
// not installed (a test then skips).
inline SpellDictionary SystemDictionary(const QString& code) {
  const QString base = QStringLiteral("/usr/share/hunspell/") + code;
  SpellDictionary d{code, base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), DictionaryName(code)};
  if (!QFileInfo(d.aff_path).isFile() || !QFileInfo(d.dic_path).isFile()) d.code.clear();
  return d;
}

// Writes CODE.aff and CODE.dic into `folder`: the .aff names the encoding,
// the .dic lists the words (bytes in that encoding).
inline SpellDictionary WriteDictionary(const QString& folder, const QString& code, const QByteArray& encoding,
                                       const QList<QByteArray>& words) {
  const QString base = folder + u'/' + code;
  WriteBytes(base + QStringLiteral(".aff"), "SET " + encoding + "\nTRY esianrtolcdugmphbyfvkwzxjq\n");
  QByteArray dic = QByteArray::number(words.size()) + '\n';
  for (const QByteArray& w : words) dic += w + '\n';
  WriteBytes(base + QStringLiteral(".dic"), dic);
  return {code, base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), DictionaryName(code)};
}

}  // namespace tessary::testing
