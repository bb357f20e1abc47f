/*
 * Holds an expression, compiles it on demand and runs it over byte ranges. Setting an expression
 * only stores it, lowered if case is ignored, and drops the compiled state; Compile then fills the
 * program and completes its analysis. Find compiles if needed, lowers the subject into a reused
 * buffer when case is ignored, runs the executor and copies its registers out for the group
 * accessors. A move leaves the source without program or executor, and Compile recreates them.
 */
#include "regex/regex_matcher.h"

#include "regex/regex_compiler.h"
#include "regex/regex_executor.h"
#include "regex/regex_program.h"
#include "regex/utf8_case.h"

RegexMatcher::RegexMatcher()
    : program_(std::make_unique<RegexProgram>()), executor_(std::make_unique<RegexExecutor>()) {}

// Defined here because the header only forward-declares RegexExecutor, and unique_ptr needs the
// complete type to delete it.
RegexMatcher::~RegexMatcher() = default;

// A copy carries the expression and its case rule and compiles on first use;
// scratch buffers and registers are never shared.
RegexMatcher::RegexMatcher(const RegexMatcher& other) : RegexMatcher() {
  expression_ = other.expression_;
  case_sensitive_ = other.case_sensitive_;
}

RegexMatcher& RegexMatcher::operator=(const RegexMatcher& other) {
  if (this != &other) {
    expression_ = other.expression_;
    case_sensitive_ = other.case_sensitive_;
    compiled_ = false;
    program_->Clear();
  }
  return *this;
}

RegexMatcher::RegexMatcher(RegexMatcher&& other) noexcept { *this = std::move(other); }

RegexMatcher& RegexMatcher::operator=(RegexMatcher&& other) noexcept {
  if (this != &other) {
    expression_ = std::move(other.expression_);
    program_ = std::move(other.program_);
    executor_ = std::move(other.executor_);
    compiled_ = other.compiled_;
    case_sensitive_ = other.case_sensitive_;
    lowered_ = std::move(other.lowered_);
    lowered_capacity_ = other.lowered_capacity_;
    match_text_ = std::move(other.match_text_);
    for (int g = 0; g < RegexProgram::kGroupCount; ++g) {
      group_start_[g] = other.group_start_[g];
      group_end_[g] = other.group_end_[g];
    }
    // Sends the source's next Find through Compile, which replaces the parts just moved away.
    other.compiled_ = false;
    // Must drop to 0 along with the buffer, or Find would take the null lowered_ for one that is
    // large enough.
    other.lowered_capacity_ = 0;
  }
  return *this;
}

bool RegexMatcher::SetExpression(const QString& text, bool case_sensitive, bool compile_now, QString* error_text,
                                 QString* fault_text) {
  QByteArray bytes = text.toUtf8();
  return SetExpressionUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())), case_sensitive, compile_now,
                           error_text, fault_text);
}

bool RegexMatcher::SetExpressionUtf8(std::string_view text, bool case_sensitive, bool compile_now, QString* error_text,
                                     QString* fault_text) {
  expression_.assign(text);
  case_sensitive_ = case_sensitive;
  compiled_ = false;
  // Lowering comes before parsing, so a set such as "[A-Z]" is compiled as "[a-z]" and fits the
  // lowered subject.
  if (!case_sensitive) Utf8ToLowerInPlace(expression_);
  return compile_now ? Compile(error_text, fault_text) : true;
}

bool RegexMatcher::Compile(QString* error_text, QString* fault_text) {
  // A moved-from matcher gets fresh parts rather than failing.
  if (!program_) program_ = std::make_unique<RegexProgram>();
  if (!executor_) executor_ = std::make_unique<RegexExecutor>();
  std::string message;
  compiled_ = RegexCompiler::Compile(expression_, program_.get(), &message) == RegexCompileResult::kOk;
  // Needs the literals of a successful compile, and the case rule, which the compiler is not
  // given.
  if (compiled_) program_->FinishAnalysis(case_sensitive_);
  if (!compiled_) {
    if (error_text) *error_text = QString::asprintf(kInvalidExpressionFormat, expression_.c_str());
    if (fault_text) *fault_text = QString::fromStdString(message);
  }
  return compiled_;
}

const RegexAnalysis& RegexMatcher::Analysis() const {
  // Static, so that the returned reference stays valid when there is no compiled program.
  static const RegexAnalysis kNothingKnown;
  return compiled_ && program_ ? program_->analysis : kNothingKnown;
}

bool RegexMatcher::Find(std::string_view subject, int* start, int* length, bool starts_line) {
  if (!compiled_ && !Compile()) return false;
  std::string_view text = subject;
  if (!case_sensitive_) {
    if (lowered_capacity_ < subject.size()) {
      // Half as much again is reserved: a 100-byte subject allocates 150 bytes, and later ones up
      // to 150 reuse them.
      lowered_capacity_ = subject.size() + subject.size() / 2;
      lowered_ = std::make_unique<char[]>(lowered_capacity_);
    }
    Utf8ToLowerInto(subject, lowered_.get());
    text = std::string_view(lowered_.get(), subject.size());
  }
  if (!executor_->Execute(*program_, text, starts_line)) return false;
  // Reached only on success, so a failed Find leaves the previous match's registers and text in
  // place.
  for (int g = 0; g < RegexProgram::kGroupCount; ++g) {
    group_start_[g] = executor_->group_start[g];
    group_end_[g] = executor_->group_end[g];
  }
  int match_start = group_start_[0];
  int match_length = group_end_[0] - group_start_[0];
  // Copied because text views either the caller's bytes or lowered_, which a later Find
  // overwrites. Ignoring case, "cat" in "A Cat" gives start 2, end 5, length 3 and the text "cat".
  match_text_.assign(text.substr(std::size_t(match_start), std::size_t(match_length)));
  if (start) *start = match_start;
  if (length) *length = match_length;
  return true;
}

// An out-of-range n gives -1, the same answer as a group that took no part.
int RegexMatcher::GroupStart(int n) const { return n >= 0 && n < RegexProgram::kGroupCount ? group_start_[n] : -1; }

int RegexMatcher::GroupEnd(int n) const { return n >= 0 && n < RegexProgram::kGroupCount ? group_end_[n] : -1; }
