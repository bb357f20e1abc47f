#include "regex/regex_program.h"

#include <algorithm>
#include <cstring>

void RegexProgram::Clear() {
  code.clear();
  first_byte = 0;
  anchored = false;
  required_literal.clear();
  analysis = RegexAnalysis();
  classes.clear();
  operand_info.clear();
  memo_slot.clear();
  memo_slot_count = 0;
  start_set.reset();
  start_set_valid = false;
  pure_literal = false;
  leading_any_star = false;
}

namespace {

// Length of the node at offset `node`, header and operand included.
int NodeSize(const std::vector<std::uint8_t>& code, int node) {
  int op = code[std::size_t(node)];
  int size = RegexProgram::kNodeHeader;
  if (op == kRegexAnyOf || op == kRegexAnyBut || op == kRegexExactly) {
    std::size_t at = std::size_t(node) + RegexProgram::kNodeHeader;
    while (at < code.size() && code[at] != 0) ++at;
    size = int(at + 1 - std::size_t(node));
  }
  return size;
}

}  // namespace

void RegexProgram::Analyse() {
  classes.clear();
  operand_info.assign(code.size(), 0);
  memo_slot.assign(code.size(), -1);
  memo_slot_count = 0;
  first_byte = 0;
  anchored = false;
  pure_literal = false;
  leading_any_star = false;

  // Walk the nodes in storage order. The operand of STAR and PLUS is a node
  // stored right after their header, so storage order meets it too.
  std::vector<int> nodes;
  for (int node = 0; node < int(code.size());) {
    nodes.push_back(node);
    int op = code[std::size_t(node)];
    if (op == kRegexAnyOf || op == kRegexAnyBut) {
      std::bitset<256> set;
      for (const char* p = OperandText(node); *p; ++p) set.set(static_cast<unsigned char>(*p));
      operand_info[std::size_t(node)] = int(classes.size());
      classes.push_back(set);
    } else if (op == kRegexExactly) {
      operand_info[std::size_t(node)] = int(std::strlen(OperandText(node)));
    }
    bool choice = op == kRegexBranch && Next(node) != kNoNode && Op(Next(node)) == kRegexBranch;
    if (choice || op == kRegexStar || op == kRegexPlus) memo_slot[std::size_t(node)] = memo_slot_count++;
    node += NodeSize(code, node);
  }

  // The top level is a single alternative when the first BRANCH leads to END.
  int top = 0;
  bool single = !code.empty() && Next(top) != kNoNode && Op(Next(top)) == kRegexEnd;
  if (single) {
    int first = Operand(top);
    if (Op(first) == kRegexExactly) first_byte = code[std::size_t(Operand(first))];
    anchored = Op(first) == kRegexBol;
    pure_literal = Op(first) == kRegexExactly && Next(first) != kNoNode && Op(Next(first)) == kRegexEnd;
    leading_any_star = Op(first) == kRegexStar && Op(Operand(first)) == kRegexAny;
  }

  // Bytes a match can start with: follow every path that consumes nothing
  // from the first node; a path that reaches a consuming node adds its bytes,
  // one that reaches END, EOL or BOL means no useful set exists.
  start_set.reset();
  start_set_valid = !code.empty();
  std::vector<bool> seen(code.size(), false);
  std::vector<int> work{0};
  while (start_set_valid && !work.empty()) {
    int node = work.back();
    work.pop_back();
    if (node == kNoNode) {
      start_set_valid = false;
      break;
    }
    if (seen[std::size_t(node)]) continue;
    seen[std::size_t(node)] = true;
    switch (Op(node)) {
      case kRegexExactly: start_set.set(code[std::size_t(Operand(node))]); break;
      case kRegexAny: start_set.set(); break;
      case kRegexAnyOf: start_set |= classes[std::size_t(operand_info[std::size_t(node)])]; break;
      case kRegexAnyBut: start_set |= ~classes[std::size_t(operand_info[std::size_t(node)])]; break;
      case kRegexBranch:
        work.push_back(Operand(node));
        if (Next(node) != kNoNode && Op(Next(node)) == kRegexBranch) work.push_back(Next(node));
        break;
      case kRegexStar:
        work.push_back(Operand(node));
        work.push_back(Next(node));
        break;
      case kRegexPlus: work.push_back(Operand(node)); break;
      case kRegexEnd:
      case kRegexEol:
      case kRegexBol: start_set_valid = false; break;
      default:  // NOTHING, BACK, OPEN, CLOSE
        work.push_back(Next(node));
        break;
    }
  }
  if (!start_set_valid) start_set.reset();

  // What the content scan reads (the literals came from the compiler).
  analysis.first_byte = first_byte;
  analysis.uses_line_start = false;
  for (int node : nodes) analysis.uses_line_start = analysis.uses_line_start || Op(node) == kRegexBol;
  // Anchored when every path from the first node meets BOL before it
  // consumes a byte or ends.
  analysis.anchored = !code.empty();
  std::fill(seen.begin(), seen.end(), false);
  work.assign(1, 0);
  while (analysis.anchored && !work.empty()) {
    int node = work.back();
    work.pop_back();
    if (node == kNoNode) {
      analysis.anchored = false;
      break;
    }
    if (seen[std::size_t(node)]) continue;
    seen[std::size_t(node)] = true;
    switch (Op(node)) {
      case kRegexBol: break;
      case kRegexBranch:
        work.push_back(Operand(node));
        if (Next(node) != kNoNode && Op(Next(node)) == kRegexBranch) work.push_back(Next(node));
        break;
      case kRegexNothing:
      case kRegexBack: work.push_back(Next(node)); break;
      default:
        if ((Op(node) > kRegexOpen && Op(node) < kRegexOpen + kGroupCount) ||
            (Op(node) > kRegexClose && Op(node) < kRegexClose + kGroupCount)) {
          work.push_back(Next(node));
        } else {
          analysis.anchored = false;  // consumes, repeats, or ends first
        }
        break;
    }
  }
}

void RegexProgram::FinishAnalysis(bool case_sensitive) {
  analysis.case_sensitive = case_sensitive;
  auto usable = [case_sensitive](unsigned char byte) {
    if (byte < 0x20 && byte != '\t') return false;
    return case_sensitive || byte < 0x80;
  };
  std::vector<std::string> pieces;
  for (const std::string& literal : analysis.literals) {
    std::size_t best_from = 0;
    std::size_t best_length = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= literal.size(); ++i) {
      if (i < literal.size() && usable(static_cast<unsigned char>(literal[i]))) continue;
      if (i - from > best_length) {
        best_from = from;
        best_length = i - from;
      }
      from = i + 1;
    }
    if (best_length == 0) {
      // One alternative needs nothing searchable: the set says nothing.
      analysis.literals.clear();
      analysis.is_literal = false;
      return;
    }
    if (best_length != literal.size()) analysis.is_literal = false;
    pieces.push_back(literal.substr(best_from, best_length));
  }
  std::sort(pieces.begin(), pieces.end());
  pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
  // Finding the shorter of two strings where one contains the other is enough.
  analysis.literals.clear();
  for (const std::string& s : pieces) {
    bool contains_other = false;
    for (const std::string& t : pieces) {
      if (t.size() < s.size() && s.find(t) != std::string::npos) contains_other = true;
    }
    if (!contains_other) analysis.literals.push_back(s);
  }
  if (analysis.literals.size() != 1) analysis.is_literal = false;
}
