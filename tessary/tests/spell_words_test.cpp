/*
 * Tests the two steps that decide what gets underlined. FindSpellWords picks the words of one line
 * and skips tags, addresses and code; MisspeltParts then narrows each word to the parts the
 * checker refuses. A SpellRegion passed by reference carries an open code block from one line to
 * the next, so lines must be fed in order. The table runs both steps with the real English
 * dictionary, while the tests at the end look at positions alone.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "spell_checker.h"
#include "spell_test_dictionaries.h"
#include "spell_words.h"

namespace tessary {
namespace {

// The marked stretches of a text, line by line as the editor checks it.
QStringList Marked(SpellChecker& checker, const QString& text) {
  QStringList marked;
  // Lives outside the loop on purpose of the code blocks: reset for each line, it would forget a
  // [code] opened further up and the block's contents would be marked.
  SpellRegion region = SpellRegion::kText;
  const auto is_correct = [&](QStringView w) { return checker.IsCorrect(w); };
  for (const QString& line : text.split(u'\n')) {
    // Positions count from the start of the line, not of the text, hence line.mid. For "well-knwn"
    // the word is the whole compound and the part is just "knwn".
    for (const SpellWord& word : FindSpellWords(line, region))
      for (const SpellWord& part : MisspeltParts(line, word, is_correct))
        marked.append(line.mid(part.start, part.length));
  }
  return marked;
}

// One row of the table: a name printed on failure, the text, and the stretches expected in reading
// order. An empty list means that nothing may be marked.
struct MarkCase {
  const char* what;
  const char* text;  // UTF-8, lines split at \n
  QStringList marked;
};

// Misspellings inside tags, addresses and code, such as "redd" or "retrun", do the work here: they
// would turn up in the result if a stretch to be skipped were checked.
const MarkCase kMarkCases[] = {
    {"the example post", "Thiss post has a misstake [url=http://exmaple.org]link[/url]", {"Thiss", "misstake"}},
    {"text between tags is checked", "[b]Thiss[/b] is [i]bold[/i] and [u]fien[/u]", {"Thiss", "fien"}},
    {"tag values are skipped", "[color=redd]red[/color] [size=14]big[/size] [font=Verdanna]x[/font]", {}},
    {"tags with attributes", "[img width=100]http://exmaple.org/a.png[/img] [quote=\"Jonh Smiht\"]hi[/quote]", {}},
    {"list items", "[list]\n[*]Frist item\n[*]second\n[/list]", {"Frist"}},
    {"web addresses", "See http://www.exmaple.com/pagge, (https://exmaple.org) and www.exmaple.net today", {}},
    {"a link without a value", "[url]http://exmaple.org/pagge[/url] wrks", {"wrks"}},
    {"e-mail addresses", "Mail jonh@exmaple.com or [email]jonh@exmaple.org[/email] or mailto:jonh@exmaple.org", {}},
    {"a code block on one line", "[code]int mian() { retrun 0; }[/code] afterr", {"afterr"}},
    {"a code block over lines", "Befor\n[code]\nvoid fnuc();\n  retrun;\n[/code]\nTexxt", {"Befor", "Texxt"}},
    {"code tags in any case, with a value", "[CODE=cpp]x = yyy;[/Code] finnished", {"finnished"}},
    {"an unclosed code block runs to the end", "okay [code]\nnott checked", {}},
    {"picture addresses", "[img]picure.png[/img] nise", {"nise"}},
    {"apostrophes", "I don't think it's the users' fault, 'realy'", {"realy"}},
    {"typographic apostrophes", "It\xE2\x80\x99s the user\xE2\x80\x99s choise", {"choise"}},
    {"hyphenated words mark only the wrong part", "a well-known and well-knwn fact, an e-mail", {"knwn"}},
    {"words with digits", "mp3 4th B2B 2nd h2o x86 COVID-19 abc123", {}},
    {"brackets that are no tags", "a [side notee] here, [b unclosedd", {"notee", "unclosedd"}},
    {"file names and abbreviations", "e.g. readme.txt and i.e. config.ini", {}},
    {"empty text", "", {}},
};

// The leading colons are needed: inside this namespace plain "testing" means tessary::testing,
// which has no TestWithParam.
class TessarySpellMarking : public ::testing::TestWithParam<MarkCase> {};

TEST_P(TessarySpellMarking, MarksExactlyTheMisspeltWords) {
  const SpellDictionary en = testing::SystemDictionary(QStringLiteral("en_US"));
  if (en.code.isEmpty()) GTEST_SKIP() << "hunspell-en-us is not installed";
  SpellChecker checker;
  ASSERT_TRUE(checker.Load(en));
  // Whole lists are compared, so a stretch too many fails just like a missing one.
  EXPECT_EQ(Marked(checker, QString::fromUtf8(GetParam().text)), GetParam().marked) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Tessary, TessarySpellMarking, ::testing::ValuesIn(kMarkCases));

TEST(TessarySpellWords, FindsWordPositionsAndCarriesTheCodeBlock) {
  SpellRegion region = SpellRegion::kText;
  const QString line = QStringLiteral("[b]one[/b] two-three [code]four");
  const QList<SpellWord> words = FindSpellWords(line, region);
  ASSERT_EQ(words.size(), 2);
  EXPECT_EQ(words[0], (SpellWord{3, 3}));
  // "[b]one[/b] " takes up columns 0 to 10, so the compound starts at 11, and its nine letters and
  // hyphen count as one word.
  EXPECT_EQ(words[1], (SpellWord{11, 9}));
  EXPECT_EQ(region, SpellRegion::kCode);
  // The region is still kCode from the line before, so neither word is reported.
  EXPECT_TRUE(FindSpellWords(QStringLiteral("five six"), region).isEmpty());
  // The closing tag ends at column 11 and a space follows, which puts "eight" at 13.
  EXPECT_EQ(FindSpellWords(QStringLiteral("seven[/code] eight"), region), (QList<SpellWord>{{13, 5}}));
  EXPECT_EQ(region, SpellRegion::kText);
}

TEST(TessarySpellWords, OverlongWordsAreLeftAlone) {
  SpellRegion region = SpellRegion::kText;
  const QString line = QString(kMaxSpellWordLength + 1, u'a') + QStringLiteral(" b");
  // The long word is one character over the limit and yields nothing; the space after it is at the
  // limit plus 1, and "b" at plus 2.
  EXPECT_EQ(FindSpellWords(line, region), (QList<SpellWord>{{kMaxSpellWordLength + 2, 1}}));
}

}  // namespace
}  // namespace tessary
