// The expression wizard's model without its widgets: the description of a
// name or a line as a list of elements (how it begins, what follows, how it
// ends), the tables of kinds and occurrences, and the translation of that
// description into an expression for our own regular-expression engine.
//
// The engine treats a backslash inside a bracket expression as an ordinary
// byte, so "escaping" a character set cannot be done with backslashes: the
// builder rearranges the set instead ("]" first, "^" away from the front),
// which keeps [..] meaning exactly the characters the user typed.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Where an element stands in the description.
class CPrompter;

enum ExprPosition { kExprBegin = 0, kExprFollowedBy = 1, kExprEnd = 2 };

// The element kinds, in combo-box order.
enum ExprKind {
  kKindDontKnow = 0,
  kKindAnyCharacter = 1,
  kKindTheCharacter = 2,
  kKindAnyOf = 3,
  kKindAnyExcept = 4,
  kKindPhrase = 5,
  kKindSpaces = 6,
  kKindNumeric = 7,
  kKindTextCharacter = 8,
};
inline constexpr int kExprKindCount = 9;

// The occurrences, in combo-box order; kNoOccurrence is what "Don't know"
// holds (its occurrence box shows no selection).
enum ExprOccurrence { kNoOccurrence = -1, kZeroOrOnce = 0, kZeroOrMany = 1, kOnceOnly = 2, kOnceOrMany = 3 };
inline constexpr int kExprOccurrenceCount = 4;

struct ExprElement {
  int position = kExprFollowedBy;
  int kind = kKindDontKnow;
  QString kindCaption;
  QString text;
  int occurrence = kZeroOrMany;
  QString occurrenceCaption;

  bool operator==(const ExprElement&) const = default;
};

// "Don't know", "Any character", ... (English, as the combo boxes show them).
const QStringList& ExprKindCaptions();
// "Zero or once", "Zero or many times", "Once only", "Once or many times".
const QStringList& ExprOccurrenceCaptions();
// The occurrence a kind selects when it is chosen; kNoOccurrence for "Don't know".
int DefaultOccurrence(int kind);
// Whether a kind uses the text edit (kinds 2 to 5).
bool KindUsesText(int kind);

// An element with its captions filled in from the tables.
ExprElement MakeElement(int position, int kind, const QString& text, int occurrence);

// The expression for the elements in list order. With escape, characters
// the engine treats as special lose that meaning: a backslash goes before
// them in characters and phrases, and character sets are rearranged (see
// the file comment).
QString BuildExpression(const std::vector<ExprElement>& elements, bool escape);

// Whether a character, phrase or character set holds text that the engine
// would read as special. A test expression that does not compile is
// reported through the prompter and counts as no match.
bool HasSpecialCharacters(const std::vector<ExprElement>& elements, CPrompter& prompter);
