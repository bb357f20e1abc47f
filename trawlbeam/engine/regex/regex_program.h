// RegexProgram: the compiled form of one expression. The node program is the
// compact byte format the compiler writes (opcode, 16-bit little-endian
// offset to the next node, operand); the tables after it are derived from the
// program once, at compile time, so that matching never decodes a class or
// measures a literal twice and never allocates for them.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

// What a caller that matches many subjects (the content scan) can learn
// about an expression once, before matching any of them. Filled when the
// expression is compiled, from the compiler's own parse.
struct RegexAnalysis {
  // Every match contains at least one of these byte strings; empty when no
  // such set is known. The strings hold no byte below 0x20 other than TAB
  // (lines handed to the matcher never do) and, when matching ignores case,
  // only ASCII bytes, in lower case: look for them in the subject with its
  // ASCII letters lowered. No string contains another one of the set.
  std::vector<std::string> literals;
  // The expression matches literals[0] and nothing else (no anchors, no
  // choice), so the first occurrence of that string in a subject is the
  // match Find reports, with its length.
  bool is_literal = false;
  // false: Find lowers the subject before matching (see literals).
  bool case_sensitive = true;
  // Every match begins at the start of the subject: "^" leads every
  // alternative.
  bool anchored = false;
  // "^" occurs somewhere: a subject that does not begin a line must be
  // matched with Find(..., false) so that "^" cannot match at its start.
  bool uses_line_start = false;
  // When not 0, every match begins with this byte.
  std::uint8_t first_byte = 0;
};

enum RegexOpcode : std::uint8_t {
  kRegexEnd = 0,      // success
  kRegexBol = 1,      // at the start of the subject
  kRegexEol = 2,      // at the end of the subject
  kRegexAny = 3,      // any one byte
  kRegexAnyOf = 4,    // one byte of the zero-terminated set that follows
  kRegexAnyBut = 5,   // one byte not in the zero-terminated set that follows
  kRegexBranch = 6,   // one alternative; consecutive BRANCH nodes form a choice
  kRegexBack = 7,     // like NOTHING, but its offset counts backwards
  kRegexExactly = 8,  // the zero-terminated literal that follows
  kRegexNothing = 9,  // the empty string
  kRegexStar = 10,    // the single-byte node that follows, 0 or more times
  kRegexPlus = 11,    // the single-byte node that follows, 1 or more times
  kRegexOpen = 20,    // OPEN n is 20 + n, n from 1 to 9
  kRegexClose = 30,   // CLOSE n is 30 + n
};

class RegexProgram {
 public:
  static constexpr int kGroupCount = 10;  // registers; group 0 is the whole match
  static constexpr int kNodeHeader = 3;   // opcode + 16-bit next offset
  static constexpr int kMaxCodeSize = 32767;
  static constexpr int kNoNode = -1;

  // Set by the compiler.
  std::vector<std::uint8_t> code;  // exactly the size the counting pass found
  std::string required_literal;    // every match contains it (empty: none)
  RegexAnalysis analysis;          // literals from the compiler; the rest from Analyse()

  // Derived from code by Analyse(), for the matcher only.
  std::uint8_t first_byte = 0;             // when not 0, every match begins with it
  bool anchored = false;                   // every match begins at position 0
  std::vector<std::bitset<256>> classes;   // membership of each ANYOF/ANYBUT set
  std::vector<std::int32_t> operand_info;  // per node offset: class index, or literal length
  std::vector<std::int32_t> memo_slot;     // per node offset: choice/repeat slot, or -1
  int memo_slot_count = 0;
  // Bytes a match can begin with; valid only when start_set_valid (the
  // program cannot match the empty string nor depend on position 0).
  std::bitset<256> start_set;
  bool start_set_valid = false;
  // The whole program is one literal: matching is a substring search.
  bool pure_literal = false;
  // The single alternative begins with ".*": if it fails at position 0 it
  // fails everywhere, since any later match is also one from position 0.
  bool leading_any_star = false;

  int Op(int node) const { return code[std::size_t(node)]; }
  int Operand(int node) const { return node + kNodeHeader; }
  // The node that follows node in sequence, or kNoNode.
  int Next(int node) const {
    int offset = code[std::size_t(node) + 1] | (code[std::size_t(node) + 2] << 8);
    if (offset == 0) return kNoNode;
    return Op(node) == kRegexBack ? node - offset : node + offset;
  }
  const char* OperandText(int node) const { return reinterpret_cast<const char*>(code.data()) + node + kNodeHeader; }

  // Fills the derived fields and tables from code.
  void Analyse();
  // Makes analysis.literals fit a search of subject text: each string cut
  // to its longest piece of bytes lines can hold (and, when matching ignores
  // case, of ASCII bytes), and strings that contain another one dropped.
  // A cut string is still needed by every match, being part of one that is.
  void FinishAnalysis(bool case_sensitive);
  void Clear();
};
