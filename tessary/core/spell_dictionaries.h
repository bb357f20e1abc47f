// The installed Hunspell dictionaries: a CODE.dic with its CODE.aff in the
// system folder (/usr/share/hunspell, where Debian's hunspell-* packages put
// them) or in the user's own folder, named for the menu from their code.
// Only regular files are taken and a folder is listed up to a fixed number
// of entries, so a strange folder cannot stall the start.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessary {

// The user's own dictionaries: this folder in the user's data folder.
inline const QString kUserDictionaryFolder = QStringLiteral("Dictionaries");

// Hunspell reads these files itself; a larger one is not offered.
inline constexpr qint64 kMaxDictionaryFileBytes = 256LL * 1024 * 1024;
// Entries looked at per folder.
inline constexpr int kMaxDictionaryFolderEntries = 4096;

struct SpellDictionary {
  QString code;  // "en_US", "fr", "de_DE_frami"
  QString aff_path;
  QString dic_path;
  QString name;  // "English (United States)", for menus
};

// Where the system's dictionaries are: /usr/share/hunspell.
QStringList SystemDictionaryFolders();

// The dictionaries in the folders, sorted by name. A code found in an
// earlier folder hides the same code in a later one, so a user's own copy
// wins when its folder comes first.
QList<SpellDictionary> FindDictionaries(const QStringList& folders);

// The menu name of a code: language, territory in brackets, and any further
// part of the code in square brackets ("German (Germany) [frami]"); the code
// itself when the language is unknown.
QString DictionaryName(const QString& code);

// The dictionary for a locale name ("fr_CA"): the same code, else the same
// language in its main territory or without one, else any of that language.
// The C and POSIX locales ask for American English. Returns an index into
// `dictionaries`, or -1 when none fits.
int DictionaryForLocale(const QList<SpellDictionary>& dictionaries, const QString& locale_name);

// The index of a code in `dictionaries`, or -1.
int DictionaryIndex(const QList<SpellDictionary>& dictionaries, const QString& code);

}  // namespace tessary
