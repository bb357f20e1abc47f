// The expression compiler and matcher fed with the fuzzer's bytes: byte 0
// holds options, then comes the expression, a NUL, and the subject (the
// expression itself when there is no NUL). Expressions come from users and
// from criteria files, so any bytes must compile or be refused cleanly, and
// matching must stay within bounds and time. Besides crashes and sanitizer
// reports, a broken promise of the analysis is a finding: a match that holds
// none of the literals every match is said to contain.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "regex/regex_matcher.h"
#include "regex/utf8_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned options = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t nul = rest.find('\0');
  const std::string_view expression = rest.substr(0, nul);
  std::string subject(nul == std::string_view::npos ? rest : rest.substr(nul + 1));
  // Long lines: the subject repeated to 64 KB, where a search that is not
  // linear in the line shows up as a timeout.
  if ((options & 4) != 0 && !subject.empty()) {
    const std::string unit = subject;
    while (subject.size() < 65536) subject += unit;
  }
  const bool case_sensitive = (options & 1) != 0;
  const bool starts_line = (options & 2) == 0;

  RegexMatcher matcher;
  if (!matcher.SetExpressionUtf8(expression, case_sensitive)) return 0;
  const RegexAnalysis& analysis = matcher.Analysis();
  int start = -1;
  int length = -1;
  if (!matcher.Find(subject, &start, &length, starts_line)) return 0;
  if (start < 0 || length < 0 || std::size_t(start) + std::size_t(length) > subject.size()) std::abort();

  std::string searched = case_sensitive ? subject : Utf8ToLower(subject);
  const std::string_view matched = std::string_view(searched).substr(std::size_t(start), std::size_t(length));
  if (!analysis.literals.empty() &&
      std::none_of(analysis.literals.begin(), analysis.literals.end(),
                   [&](const std::string& literal) { return matched.find(literal) != std::string_view::npos; }))
    std::abort();
  if (analysis.is_literal &&
      (searched.find(analysis.literals[0]) != std::size_t(start) || analysis.literals[0].size() != std::size_t(length)))
    std::abort();
  if (analysis.anchored && start != 0) std::abort();
  if (analysis.first_byte != 0 && (length == 0 || static_cast<unsigned char>(matched[0]) != analysis.first_byte))
    std::abort();
  return 0;
}
