// RegexMatcher: an expression with its case rule and its compiled program.
// Every match in the program goes through here: file names, lines of file
// contents, the contents-pane highlight and the expression test window.
//
// Subjects are byte ranges (UTF-8 text, but matching is byte by byte), so a
// caller can test a line where it lies in its read buffer without copying
// it; the end of the range plays the part of the string terminator, and a NUL
// byte inside the range is an ordinary byte. Case-insensitive matching lowers
// the expression once when it is set and a private copy of the subject at
// every Find with the length-preserving folding of utf8_case.h, so the start
// and length reported are valid in the caller's original bytes.
//
// A matcher is used by one thread at a time: the match registers and the
// scratch buffers live in it, so that Find allocates nothing once warm.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "regex/regex_program.h"

class RegexExecutor;

class RegexMatcher {
 public:
  // The text shown when an expression does not compile; %s is the stored
  // (possibly lower-cased) expression.
  static constexpr const char* kInvalidExpressionFormat = "The expression: %s is not valid";

  RegexMatcher();
  ~RegexMatcher();
  RegexMatcher(const RegexMatcher& other);
  RegexMatcher& operator=(const RegexMatcher& other);
  RegexMatcher(RegexMatcher&& other) noexcept;
  RegexMatcher& operator=(RegexMatcher&& other) noexcept;

  // Stores the expression and the case rule and forgets the compiled
  // program; a case-insensitive expression is stored lower-cased. With
  // compile_now false it returns true; otherwise it returns Compile().
  bool SetExpression(const QString& text, bool case_sensitive, bool compile_now = true, QString* error_text = nullptr,
                     QString* fault_text = nullptr);
  // The same for an expression that is already UTF-8 bytes.
  bool SetExpressionUtf8(std::string_view text, bool case_sensitive, bool compile_now = true,
                         QString* error_text = nullptr, QString* fault_text = nullptr);

  // Compiles the stored expression. Nothing is shown: on failure error_text
  // (when given) receives "The expression: %s is not valid", and fault_text
  // (when given) the compiler's own text for a fault that has one (ten
  // groups: "Too many parens ..."), or an empty string. A caller that reports
  // to the user shows the fault text first, then the error text.
  bool Compile(QString* error_text = nullptr, QString* fault_text = nullptr);

  // Finds the leftmost match in subject. On success *start receives its byte
  // offset and *length its byte length (either pointer may be null). An
  // expression that is not compiled is compiled first; when that fails Find
  // returns false (and tries again next time). starts_line false says the
  // subject is a later piece of a longer line: "^" cannot match at its start.
  bool Find(std::string_view subject, int* start, int* length, bool starts_line = true);
  bool Find(const char* data, std::size_t size, int* start, int* length) {
    return Find(std::string_view(data, size), start, length);
  }

  // The stored expression (lower-cased when case-insensitive).
  const std::string& ExpressionUtf8() const { return expression_; }
  QString Expression() const { return QString::fromUtf8(expression_.data(), qsizetype(expression_.size())); }
  bool IsCompiled() const { return compiled_; }
  bool IsCaseSensitive() const { return case_sensitive_; }

  // What the compiled expression tells a scan before any matching: the
  // literals every match contains, the case rule, anchoring, first byte (see
  // RegexAnalysis in regex_program.h). Nothing is known (an empty analysis)
  // until the expression has compiled.
  const RegexAnalysis& Analysis() const;

  // The bytes of the last match (from the lower-cased copy when matching is
  // case-insensitive), and where group n (1..9; 0 is the whole match) began
  // and ended in it; -1 when the group took no part in the match.
  std::string_view MatchText() const { return match_text_; }
  int GroupStart(int n) const;
  int GroupEnd(int n) const;

 private:
  std::string expression_;
  std::unique_ptr<RegexProgram> program_;
  bool compiled_ = false;
  bool case_sensitive_ = true;

  std::unique_ptr<RegexExecutor> executor_;
  std::unique_ptr<char[]> lowered_;  // reused lower-cased copy of the subject
  std::size_t lowered_capacity_ = 0;
  std::string match_text_;  // reused copy of the last match
  int group_start_[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int group_end_[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
