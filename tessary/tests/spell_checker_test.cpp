/*
 * Exercises SpellChecker through its whole life: without a dictionary, loaded, switched to another
 * language, unloaded, and after a refused load. Tests that need the system's English or French
 * dictionary skip themselves when it is not installed, while the encoding and file type tests
 * write small dictionaries of their own and run everywhere mkfifo works. Personal and ignored
 * words are state of the checker on top of the loaded dictionary.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "spell_checker.h"
#include "spell_test_dictionaries.h"

namespace tessary {
namespace {

using testing::SystemDictionary;
using testing::WriteDictionary;

// The code of the result is empty when the dictionary is not installed, which is what the callers
// test before they load it.
SpellDictionary English() { return SystemDictionary(QStringLiteral("en_US")); }

// With nothing loaded the checker accepts everything, so a text is not marked from end to end for
// want of a dictionary.
TEST(TessarySpellChecker, WithoutADictionaryEveryWordIsRight) {
  SpellChecker checker;
  EXPECT_FALSE(checker.IsLoaded());
  EXPECT_TRUE(checker.IsCorrect(u"misstake"));
  EXPECT_TRUE(checker.Suggestions(u"misstake").isEmpty());
  EXPECT_TRUE(checker.Code().isEmpty());
}

TEST(TessarySpellChecker, SuggestsAtMostFiveCorrectionsBestFirst) {
  if (English().code.isEmpty()) GTEST_SKIP() << "hunspell-en-us is not installed";
  SpellChecker checker;
  ASSERT_TRUE(checker.Load(English()));
  EXPECT_EQ(checker.Code(), QStringLiteral("en_US"));
  EXPECT_FALSE(checker.IsCorrect(u"misstake"));
  EXPECT_TRUE(checker.IsCorrect(u"mistake"));
  const QStringList suggestions = checker.Suggestions(u"misstake");
  ASSERT_FALSE(suggestions.isEmpty());
  EXPECT_EQ(suggestions.first(), QStringLiteral("mistake"));
  EXPECT_LE(suggestions.size(), 5);
  // The second argument lowers the limit of five for this one call.
  EXPECT_LE(checker.Suggestions(u"Thiss", 2).size(), 2);
}

TEST(TessarySpellChecker, PersonalAndIgnoredWords) {
  if (English().code.isEmpty()) GTEST_SKIP() << "hunspell-en-us is not installed";
  SpellChecker checker;
  ASSERT_TRUE(checker.Load(English()));
  // The test asks only that the number changes when a word is added, not by how much.
  const quint64 before = checker.Generation();
  checker.AddPersonalWord(QStringLiteral("tessary"));
  EXPECT_NE(checker.Generation(), before);
  EXPECT_TRUE(checker.IsCorrect(u"tessary"));
  EXPECT_TRUE(checker.IsCorrect(u"Tessary"));  // at the start of a sentence
  checker.Ignore(QStringLiteral("Blorp"));
  EXPECT_TRUE(checker.IsCorrect(u"Blorp"));
  // An ignored word counts only in the case it was given, whereas the lower-case personal word
  // above also passes with a capital.
  EXPECT_FALSE(checker.IsCorrect(u"blorp"));
  // Personal words survive a change of dictionary and a new list replaces them.
  ASSERT_TRUE(checker.Load(English()));
  EXPECT_TRUE(checker.IsCorrect(u"tessary"));
  checker.SetPersonalWords({QStringLiteral("frobnitz")});
  EXPECT_TRUE(checker.IsCorrect(u"frobnitz"));
  EXPECT_FALSE(checker.IsCorrect(u"tessary"));
}

TEST(TessarySpellChecker, SwitchesLanguage) {
  const SpellDictionary fr = SystemDictionary(QStringLiteral("fr"));
  if (English().code.isEmpty() || fr.code.isEmpty()) GTEST_SKIP() << "hunspell-en-us or hunspell-fr is not installed";
  SpellChecker checker;
  ASSERT_TRUE(checker.Load(English()));
  EXPECT_FALSE(checker.IsCorrect(u"maison"));
  ASSERT_TRUE(checker.Load(fr));
  EXPECT_TRUE(checker.IsCorrect(u"maison"));
  EXPECT_TRUE(checker.IsCorrect(u"l'homme"));
  // U+2019 is the typographic apostrophe; it must be treated like the straight one in the line
  // above.
  EXPECT_TRUE(checker.IsCorrect(u"l\u2019homme"));
  EXPECT_FALSE(checker.IsCorrect(u"maisonn"));
  // Unloading brings back the state without a dictionary, so the word refused a moment ago now
  // passes.
  checker.Unload();
  EXPECT_TRUE(checker.IsCorrect(u"maisonn"));
}

TEST(TessarySpellChecker, ReadsADictionaryInItsOwnEncoding) {
  QTemporaryDir dir;
  // Byte E9 is é in Latin-1 but not valid UTF-8 by itself, so the word is found only if the
  // encoding named in the .aff is respected.
  const SpellDictionary latin1 =
      WriteDictionary(dir.path(), QStringLiteral("xx_Test"), "ISO8859-1", {"caf\xE9", "hello"});
  SpellChecker checker;
  ASSERT_TRUE(checker.Load(latin1));
  EXPECT_TRUE(checker.IsCorrect(u"caf\u00e9"));
  EXPECT_FALSE(checker.IsCorrect(u"cafe"));
  EXPECT_TRUE(checker.Suggestions(u"cafe").contains(QStringLiteral("caf\u00e9")));
  // Letters Latin-1 cannot write belong to another language.
  EXPECT_TRUE(checker.IsCorrect(u"\u043f\u0440\u0438\u0432\u0435\u0442"));
  // Latin-1 can write all these letters, so unlike the Cyrillic word this one is looked up and
  // refused.
  EXPECT_FALSE(checker.IsCorrect(u"helo"));
}

TEST(TessarySpellChecker, RefusesFilesThatAreNotRegularFiles) {
  QTemporaryDir dir;
  SpellDictionary d = WriteDictionary(dir.path(), QStringLiteral("good"), "UTF-8", {"word"});
  SpellChecker checker;
  // Each bad entry is a copy of the good one with a single path changed, so a refusal can only be
  // due to that path.
  SpellDictionary missing = d;
  missing.dic_path = dir.filePath(QStringLiteral("missing.dic"));
  EXPECT_FALSE(checker.Load(missing));
  SpellDictionary folder = d;
  folder.dic_path = dir.filePath(QStringLiteral("folder.dic"));
  QDir(dir.path()).mkdir(QStringLiteral("folder.dic"));
  EXPECT_FALSE(checker.Load(folder));
  SpellDictionary fifo = d;
  fifo.aff_path = dir.filePath(QStringLiteral("pipe.aff"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo.aff_path).constData(), 0600), 0);
  EXPECT_FALSE(checker.Load(fifo));  // returns at once instead of waiting for a writer
  EXPECT_FALSE(checker.IsLoaded());
  EXPECT_TRUE(checker.Load(d));
  // An unloaded checker would accept this word; refusing it shows that the load after three
  // failures really took effect.
  EXPECT_FALSE(checker.IsCorrect(u"wrod"));
}

}  // namespace
}  // namespace tessary
