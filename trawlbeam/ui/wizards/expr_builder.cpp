#include "wizards/expr_builder.h"

#include "app/prompter.h"
#include "report/message_sink.h"
#include "criteria/name_preparation.h"
#include "regex/regex_matcher.h"

namespace {

// What each kind turns into before its occurrence suffix; %s is the text.
struct KindRow {
  const char* caption;
  const char* fragment;
  int defaultOccurrence;
};

constexpr KindRow kKinds[kExprKindCount] = {
    {"Don't know", ".", kNoOccurrence},
    {"Any character", ".", kZeroOrMany},
    {"The character", "%s", kZeroOrMany},
    {"Any one of these chars", "[%s]", kZeroOrMany},
    {"Any char except these", "[^%s]", kZeroOrMany},
    {"The phrase", "(%s)", kOnceOnly},
    {"Space(s)", " ", kZeroOrMany},
    {"Any numeric character", "[0-9]", kZeroOrMany},
    {"Any text character", "[A-Za-z]", kZeroOrMany},
};

constexpr const char* kOccurrenceCaptions[kExprOccurrenceCount] = {"Zero or once", "Zero or many times", "Once only",
                                                                   "Once or many times"};
constexpr const char* kOccurrenceSuffixes[kExprOccurrenceCount] = {"?", "*", "", "+"};

// Any character the engine reads as special, and, for a character set, a
// leading "^" or a "]" after the first character.
constexpr const char* kSpecialTest = "[]^$.[()|?+*\\]";
constexpr const char* kSpecialSetTest = "(^\\^)|(^[^]]+.*\\])";

// The members of a set rearranged so that the engine reads each of them as
// itself: "]" goes first (where it is a member), "^" never stands first
// (where it would negate) and never after a final "-" (where it would end a
// range). Backslashes cannot do this: inside [..] they are ordinary bytes.
QString LiteralSetMembers(const QString& text) {
  const bool hasBracket = text.contains(u']');
  const bool hasCaret = text.contains(u'^');
  QString body = text;
  body.remove(u']');
  body.remove(u'^');
  if (hasBracket) body.prepend(u']');
  if (hasCaret) {
    if (body.size() > 1 && body.endsWith(u'-'))
      body.insert(body.size() - 1, u'^');
    else if (!body.isEmpty())
      body.append(u'^');
    else
      body = QStringLiteral("^");
  }
  return body;
}

// The fragment of one element before its suffix; empty when it is skipped.
QString Fragment(const ExprElement& element, bool escape) {
  const int kind = element.kind;
  if (kind < 0 || kind >= kExprKindCount) return QString();
  if (!KindUsesText(kind)) return QString::fromLatin1(kKinds[kind].fragment);
  if (element.text.isEmpty()) return QString();

  QString text = element.text;
  if (kind == kKindTheCharacter) {
    // One character: a whole code point, not half of a surrogate pair.
    text = text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
  }
  if (kind == kKindAnyOf || kind == kKindAnyExcept) {
    if (escape) {
      text = LiteralSetMembers(text);
      // A set of nothing but "^" cannot be written as [^]: it is the
      // escaped character itself.
      if (kind == kKindAnyOf && text == QStringLiteral("^")) return QStringLiteral("\\^");
    }
  } else if (escape) {
    text = EscapeLiteral(text, kLiteralEscapeList);
  }
  return QString::fromLatin1(kKinds[kind].fragment).replace(QStringLiteral("%s"), text);
}

// Whether result ends with a "." followed by "*" whose "." is not escaped.
bool EndsWithAnyRun(const QString& result) {
  if (!result.endsWith(QStringLiteral(".*"))) return false;
  int backslashes = 0;
  for (qsizetype i = result.size() - 3; i >= 0 && result.at(i) == u'\\'; --i) ++backslashes;
  return backslashes % 2 == 0;
}

bool TextMatches(CPrompter& prompter, RegexMatcher& matcher, const char* expression, const QString& text) {
  QString error;
  QString fault;
  if (!matcher.IsCompiled() || matcher.ExpressionUtf8() != expression) {
    if (!matcher.SetExpressionUtf8(expression, true, true, &error, &fault)) {
      if (!fault.isEmpty()) prompter.ShowMessage(nullptr, fault, MessageKind::Warning);
      prompter.ShowMessage(nullptr, error, MessageKind::Error);
      return false;
    }
  }
  const QByteArray bytes = text.toUtf8();
  return matcher.Find(std::string_view(bytes.constData(), std::size_t(bytes.size())), nullptr, nullptr);
}

}  // namespace

const QStringList& ExprKindCaptions() {
  static const QStringList captions = [] {
    QStringList list;
    for (const KindRow& row : kKinds) list.append(QString::fromLatin1(row.caption));
    return list;
  }();
  return captions;
}

const QStringList& ExprOccurrenceCaptions() {
  static const QStringList captions = [] {
    QStringList list;
    for (const char* caption : kOccurrenceCaptions) list.append(QString::fromLatin1(caption));
    return list;
  }();
  return captions;
}

int DefaultOccurrence(int kind) {
  return kind >= 0 && kind < kExprKindCount ? kKinds[kind].defaultOccurrence : kNoOccurrence;
}

bool KindUsesText(int kind) { return kind >= kKindTheCharacter && kind <= kKindPhrase; }

ExprElement MakeElement(int position, int kind, const QString& text, int occurrence) {
  ExprElement element;
  element.position = position;
  element.kind = kind;
  element.kindCaption = kind >= 0 && kind < kExprKindCount ? ExprKindCaptions().at(kind) : QString();
  element.text = text;
  element.occurrence = occurrence;
  element.occurrenceCaption =
      occurrence >= 0 && occurrence < kExprOccurrenceCount ? ExprOccurrenceCaptions().at(occurrence) : QString();
  return element;
}

QString BuildExpression(const std::vector<ExprElement>& elements, bool escape) {
  QString result;
  for (const ExprElement& element : elements) {
    QString fragment = Fragment(element, escape);
    if (fragment.isEmpty()) continue;
    // "Don't know" is always "any run of characters".
    const int occurrence = element.kind == kKindDontKnow ? kZeroOrMany : element.occurrence;
    if (occurrence >= 0 && occurrence < kExprOccurrenceCount)
      fragment += QString::fromLatin1(kOccurrenceSuffixes[occurrence]);

    const bool anyRun = fragment == QStringLiteral(".*");
    if (element.position == kExprBegin) {
      if (anyRun) continue;
      fragment.prepend(u'^');
    } else if (element.position == kExprEnd) {
      if (anyRun) continue;
      fragment.append(u'$');
    } else if (anyRun && result.isEmpty()) {
      continue;
    }
    result += fragment;
  }
  // A trailing "any run" adds nothing to an unanchored match. An escaped
  // "." before the "*" is a literal dot and stays.
  while (EndsWithAnyRun(result)) result.chop(2);
  return result;
}

bool HasSpecialCharacters(const std::vector<ExprElement>& elements, CPrompter& prompter) {
  RegexMatcher matcher;
  for (const ExprElement& element : elements) {
    if (element.text.isEmpty()) continue;
    if (element.kind == kKindTheCharacter || element.kind == kKindPhrase) {
      if (TextMatches(prompter, matcher, kSpecialTest, element.text)) return true;
    } else if (element.kind == kKindAnyOf) {
      if (TextMatches(prompter, matcher, kSpecialSetTest, element.text)) return true;
    }
  }
  return false;
}
