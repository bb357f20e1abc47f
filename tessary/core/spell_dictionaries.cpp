/*
 * Finds dictionary pairs in a list of folders, gives each a menu name and picks one for a locale.
 * FindDictionaries builds the sorted list; DictionaryIndex and DictionaryForLocale return
 * positions in the list they are given, so an index has no meaning for another one. SplitCode
 * underlies both the names and the matching by language, which lets hyphen and underscore codes be
 * treated alike there.
 */
#include "spell_dictionaries.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace tessary {
namespace {

bool UsableDictionaryFile(const QFileInfo& info) {
  // isFile() follows a symbolic link to what it names, which must itself be
  // a regular file (Debian links fr_FR.dic to fr.dic).
  return info.isFile() && info.size() <= kMaxDictionaryFileBytes;
}

// "pt-BR" and "pt_BR" alike: language, territory (when the second part is
// one) and the rest.
struct CodeParts {
  QString language;
  QString territory;
  QString rest;
};

CodeParts SplitCode(const QString& code) {
  QString normal = code;
  normal.replace(u'-', u'_');
  QStringList parts = normal.split(u'_', Qt::SkipEmptyParts);
  CodeParts result;
  if (parts.isEmpty()) return result;
  result.language = parts.takeFirst().toLower();
  if (!parts.isEmpty()) {
    const QString& second = parts.first();
    // A territory is two capitals or three digits: de_DE_frami splits into de, DE and frami, and
    // es_419 takes 419, while in sr_Latn_RS the second part is neither, so Latn_RS goes to rest.
    const bool letters = second.size() == 2 && second.at(0).isUpper() && second.at(1).isUpper();
    const bool digits =
        second.size() == 3 && second.at(0).isDigit() && second.at(1).isDigit() && second.at(2).isDigit();
    if (letters || digits) result.territory = parts.takeFirst();
  }
  result.rest = parts.join(u'_');
  return result;
}

QString LanguageOf(const QString& code) { return SplitCode(code).language; }

}  // namespace

QStringList SystemDictionaryFolders() { return {QStringLiteral("/usr/share/hunspell")}; }

QString DictionaryName(const QString& code) {
  const CodeParts parts = SplitCode(code);
  const QLocale language(parts.language);
  // QLocale falls back to C for a language it does not know, which serves as the test here.
  if (parts.language.isEmpty() || language.language() == QLocale::C) return code;
  QString name = QLocale::languageToString(language.language());
  if (!parts.territory.isEmpty()) {
    const QLocale full(parts.language + u'_' + parts.territory);
    const QString territory =
        full.language() == language.language() ? QLocale::territoryToString(full.territory()) : parts.territory;
    name += QStringLiteral(" (") + territory + u')';
  }
  if (!parts.rest.isEmpty()) name += QStringLiteral(" [") + parts.rest + u']';
  return name;
}

QList<SpellDictionary> FindDictionaries(const QStringList& folders) {
  QList<SpellDictionary> found;
  QSet<QString> codes;
  for (const QString& folder : folders) {
    QDirIterator it(folder, {QStringLiteral("*.dic")}, QDir::Files | QDir::Readable);
    QStringList names;
    for (int seen = 0; it.hasNext() && seen < kMaxDictionaryFolderEntries; ++seen)
      names.append(it.nextFileInfo().fileName());
    // The listing order of a folder is the filesystem's: sort for a stable
    // choice between two spellings of a code.
    names.sort();
    for (const QString& file : names) {
      // Cuts .dic, so en_US.dic gives en_US. Files starting with hyph_ hold hyphenation patterns,
      // not words.
      const QString code = file.chopped(4);
      if (code.isEmpty() || code.startsWith(u'.') || code.startsWith(QLatin1String("hyph_")) || codes.contains(code))
        continue;
      const QFileInfo dic(QDir(folder).filePath(file));
      const QFileInfo aff(QDir(folder).filePath(code + QStringLiteral(".aff")));
      if (!UsableDictionaryFile(dic) || !UsableDictionaryFile(aff)) continue;
      // Recorded after both files have passed, so a .dic without its .aff in an earlier folder
      // does not hide a complete pair in a later one.
      codes.insert(code);
      found.append({code, aff.filePath(), dic.filePath(), DictionaryName(code)});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const SpellDictionary& a, const SpellDictionary& b) {
    // pt-BR and pt_BR both read Portuguese (Brazil), so the code breaks the tie and keeps the
    // order fixed.
    const int by_name = a.name.compare(b.name, Qt::CaseInsensitive);
    return by_name != 0 ? by_name < 0 : a.code < b.code;
  });
  return found;
}

int DictionaryIndex(const QList<SpellDictionary>& dictionaries, const QString& code) {
  for (int i = 0; i < dictionaries.size(); ++i)
    if (dictionaries[i].code == code) return i;
  return -1;
}

int DictionaryForLocale(const QList<SpellDictionary>& dictionaries, const QString& locale_name) {
  // Cuts encoding and modifier: de_DE.UTF-8 and de_DE@euro both give de_DE. This has to precede
  // the test below, so that C.UTF-8 counts as C.
  QString wanted = locale_name.section(u'.', 0, 0).section(u'@', 0, 0);
  if (wanted.isEmpty() || wanted == QLatin1String("C") || wanted == QLatin1String("POSIX"))
    wanted = QStringLiteral("en_US");
  const QString language = LanguageOf(wanted);
  const QLocale main_locale(language);
  const QString main_code = main_locale.language() == QLocale::C ? QString() : main_locale.name();
  // For fr_CA the order is fr_CA, fr_FR, fr. An unknown language has no main code, and its empty
  // string is skipped.
  for (const QString& code : {wanted, main_code, language}) {
    if (code.isEmpty()) continue;
    const int index = DictionaryIndex(dictionaries, code);
    if (index >= 0) return index;
  }
  // Takes the first entry of the language in list order, such as de_AT for a de_CH locale when
  // de_CH, de_DE and de are all absent.
  for (int i = 0; i < dictionaries.size(); ++i)
    if (LanguageOf(dictionaries[i].code) == language) return i;
  return -1;
}

}  // namespace tessary
