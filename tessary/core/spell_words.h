// Which parts of a post are words to spell-check. A post is prose mixed with
// bracket mark-up, and the mark-up must never be underlined: tags ([b],
// [url=...], [*], any [name...] shape), the contents of [code] and [img]
// blocks (source text and picture addresses), web addresses and e-mail
// addresses. The editor checks one line at a time, so the finder works on a
// line and carries the one thing a line can leave open for the next: a
// [code] or [img] block that has not been closed yet.
//
// A word is a run of letters and digits; an apostrophe (' or U+2019) or a
// hyphen between two such characters stays inside it, so "don't" and
// "well-known" are one word while the quotes of 'this' are not part of it.
// Words with a digit ("mp3", "4th") are not checked.
#pragma once

#include <QList>
#include <QStringView>

#include <functional>
#include <limits>

namespace tessary {

// Where a line starts or ends: in ordinary text, or inside a block whose
// contents are not prose.
enum class SpellRegion : int { kText = 0, kCode = 1, kImage = 2 };

// A stretch of a line: position and length in UTF-16 units.
struct SpellWord {
  int start = 0;
  int length = 0;
  int end() const { return start + length; }
  bool operator==(const SpellWord&) const = default;
};

// Longer words are not checked (the checker's own limit).
inline constexpr int kMaxSpellWordLength = 100;

// The words of a line to check. `region` is where the line starts; on
// return it is where the line ends. With `from` and `to` only the words that
// start in that stretch are listed (the whole line is still read for its
// mark-up), so a very long line can be checked where it is seen.
QList<SpellWord> FindSpellWords(QStringView line, SpellRegion& region, int from = 0,
                                int to = std::numeric_limits<int>::max());

// Only the region the line ends in, for lines that are not checked now.
SpellRegion LineEndRegion(QStringView line, SpellRegion region);

// The misspelt parts of one word found above: none when `is_correct`
// accepts it whole; otherwise, for a hyphenated word, each part it rejects
// (so only the wrong half of "well-knwn" is marked), and for a plain word
// the word itself.
QList<SpellWord> MisspeltParts(QStringView line, const SpellWord& word,
                               const std::function<bool(QStringView)>& is_correct);

}  // namespace tessary
