/*
 * Covers the way from dictionary files on disk to the one chosen for the user. FindDictionaries
 * turns folders into a list of .aff and .dic pairs, DictionaryName gives the readable name by
 * which that list is sorted, and DictionaryForLocale picks an index from such a list. The last two
 * need no files, so their tests are tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "spell_dictionaries.h"
#include "spell_test_dictionaries.h"

namespace tessary {
namespace {

using testing::WriteBytes;
using testing::WriteDictionary;

QStringList Codes(const QList<SpellDictionary>& list) {
  QStringList codes;
  for (const SpellDictionary& d : list) codes.append(d.code);
  return codes;
}

TEST(TessarySpellDictionaries, FindsPairsOfRegularFilesSortedByName) {
  QTemporaryDir dir;
  const QString user = dir.filePath(QStringLiteral("user"));
  const QString system = dir.filePath(QStringLiteral("system"));
  WriteDictionary(user, QStringLiteral("fr_CA"), "UTF-8", {"mine"});
  WriteDictionary(system, QStringLiteral("fr_CA"), "UTF-8", {"theirs"});
  WriteDictionary(system, QStringLiteral("en_US"), "UTF-8", {"word"});
  WriteDictionary(system, QStringLiteral("de_DE_frami"), "UTF-8", {"Wort"});
  WriteDictionary(system, QStringLiteral("hyph_en_GB"), "UTF-8", {"pattern"});  // hyphenation, not spelling
  WriteBytes(system + QStringLiteral("/orphan.dic"), "1\nword\n");              // no .aff beside it
  QDir(system).mkdir(QStringLiteral("folder.dic"));
  WriteBytes(system + QStringLiteral("/folder.aff"), "SET UTF-8\n");
  WriteBytes(system + QStringLiteral("/pipe.aff"), "SET UTF-8\n");
  // The .aff beside this FIFO is a regular file, so the pair must be dropped because of its .dic
  // alone.
  ASSERT_EQ(mkfifo(QFile::encodeName(system + QStringLiteral("/pipe.dic")).constData(), 0600), 0);
  // Links to regular files do count: en_AU consists of two links and is expected in the result.
  QFile::link(system + QStringLiteral("/en_US.dic"), system + QStringLiteral("/en_AU.dic"));
  QFile::link(system + QStringLiteral("/en_US.aff"), system + QStringLiteral("/en_AU.aff"));

  // The order of the folders settles duplicates: user stands before system, so its fr_CA is kept.
  // The folder "none" does not exist and simply adds nothing.
  const QList<SpellDictionary> found = FindDictionaries({user, system, dir.filePath(QStringLiteral("none"))});
  // The order is that of the names, not the codes: English (Australia), English (United States),
  // French, then German. By code, de_DE_frami would come first.
  EXPECT_EQ(Codes(found), (QStringList{QStringLiteral("en_AU"), QStringLiteral("en_US"), QStringLiteral("fr_CA"),
                                       QStringLiteral("de_DE_frami")}));
  // Stops the test here if the count is off, since the lines below index into the list.
  ASSERT_EQ(found.size(), 4);
  EXPECT_EQ(found[0].name, QStringLiteral("English (Australia)"));
  EXPECT_EQ(found[2].dic_path, user + QStringLiteral("/fr_CA.dic"));  // the user's own copy wins
  EXPECT_EQ(found[2].aff_path, user + QStringLiteral("/fr_CA.aff"));
}

// A hyphen separates like an underscore, a third part goes into square brackets, and an unknown
// code comes back unchanged.
TEST(TessarySpellDictionaries, NamesFromCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US", "English (United States)"},
      {"fr", "French"},
      {"pt-BR", "Portuguese (Brazil)"},
      {"de_DE_frami", "German (Germany) [frami]"},
      {"es_419", "Spanish (Latin America)"},
      {"qq_ZZ", "qq_ZZ"},
      {"", ""},
  };
  for (const auto& [code, name] : cases)
    EXPECT_EQ(DictionaryName(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;
}

TEST(TessarySpellDictionaries, PicksTheDictionaryOfTheLocale) {
  QList<SpellDictionary> list;
  // en_GB stands before en_US, so the en_AU case below shows that en_US is preferred and not just
  // the first English entry.
  for (const char* code : {"de_DE_frami", "en_GB", "en_US", "fr", "fr_CA"})
    list.append({QString::fromLatin1(code), {}, {}, {}});
  // Encoding and modifier do not count: fr_BE@euro has no exact match and falls back to fr. de_AT
  // takes the only German entry, C and POSIX mean en_US, and es_ES finds nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "en_US"}, {"en_GB", "en_GB"}, {"en_AU", "en_US"}, {"fr_CA", "fr_CA"}, {"fr_BE@euro", "fr"},
      {"de_AT", "de_DE_frami"}, {"C", "en_US"},     {"POSIX", "en_US"}, {"es_ES", ""},
  };
  for (const auto& [locale, code] : cases) {
    const int index = DictionaryForLocale(list, QString::fromLatin1(locale));
    // No match is reported as -1, which must be caught before it is used as an index; it is
    // compared here as an empty code.
    EXPECT_EQ(index < 0 ? QString() : list[index].code, QString::fromLatin1(code)) << locale;
  }
  EXPECT_EQ(DictionaryForLocale({}, QStringLiteral("en_US")), -1);
}

}  // namespace
}  // namespace tessary
