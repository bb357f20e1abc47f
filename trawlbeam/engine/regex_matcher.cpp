/*
 * Finds an expression in a subject by plain substring search. Setting an expression stores it,
 * lowered when case is ignored, and clears the compiled flag; Find compiles on demand and lowers
 * the subject the same way. Both sides must be lowered alike, or equal text would no longer
 * compare equal.
 */
#include "regex_matcher.h"

#include "utf8_case.h"

// Placeholder until the engine lands: matches the expression as a literal.
class RegexProgram {};
class RegexExecutor {};

RegexMatcher::RegexMatcher() = default;
RegexMatcher::~RegexMatcher() = default;
// A copy takes the expression and case flag but starts uncompiled, so its first Find compiles it.
RegexMatcher::RegexMatcher(const RegexMatcher& other)
    : expression_(other.expression_), compiled_(false), case_sensitive_(other.case_sensitive_) {}
RegexMatcher& RegexMatcher::operator=(const RegexMatcher& other) {
  expression_ = other.expression_;
  case_sensitive_ = other.case_sensitive_;
  compiled_ = false;
  return *this;
}
RegexMatcher::RegexMatcher(RegexMatcher&& other) noexcept = default;
RegexMatcher& RegexMatcher::operator=(RegexMatcher&& other) noexcept = default;

bool RegexMatcher::SetExpression(const QString& text, bool case_sensitive, bool compile_now,
                                 QString* error_text) {
  QByteArray bytes = text.toUtf8();
  return SetExpressionUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                           case_sensitive, compile_now, error_text);
}

bool RegexMatcher::SetExpressionUtf8(std::string_view text, bool case_sensitive, bool compile_now,
                                     QString* error_text) {
  expression_.assign(text);
  case_sensitive_ = case_sensitive;
  compiled_ = false;
  if (!case_sensitive) Utf8ToLowerInPlace(expression_);
  return compile_now ? Compile(error_text) : true;
}

bool RegexMatcher::Compile(QString*) {
  compiled_ = true;
  return true;
}

bool RegexMatcher::Find(std::string_view subject, int* start, int* length) {
  if (!compiled_ && !Compile()) return false;
  std::string_view text = subject;
  if (!case_sensitive_) {
    lowered_.assign(subject);
    Utf8ToLowerInPlace(lowered_);
    // The view points into lowered_, which must stay unchanged until the match text is copied out
    // below.
    text = lowered_;
  }
  std::size_t at = text.find(expression_);
  if (at == std::string_view::npos) return false;
  // Ignoring case, "ab" in "xxAB" gives start 2, length 2; an empty expression matches at 0 with
  // length 0.
  if (start) *start = int(at);
  if (length) *length = int(expression_.size());
  match_text_.assign(text.substr(at, expression_.size()));
  return true;
}

int RegexMatcher::GroupStart(int) const { return -1; }
int RegexMatcher::GroupEnd(int) const { return -1; }
