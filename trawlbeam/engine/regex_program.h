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

enum RegexOpcode : std::uint8_t {
  kRegexEnd = 0,       // success
  kRegexBol = 1,       // at the start of the subject
  kRegexEol = 2,       // at the end of the subject
  kRegexAny = 3,       // any one byte
  kRegexAnyOf = 4,     // one byte of the zero-terminated set that follows
  kRegexAnyBut = 5,    // one byte not in the zero-terminated set that follows
  kRegexBranch = 6,    // one alternative; consecutive BRANCH nodes form a choice
  kRegexBack = 7,      // like NOTHING, but its offset counts backwards
  kRegexExactly = 8,   // the zero-terminated literal that follows
  kRegexNothing = 9,   // the empty string
  kRegexStar = 10,     // the single-byte node that follows, 0 or more times
  kRegexPlus = 11,     // the single-byte node that follows, 1 or more times
  kRegexOpen = 20,     // OPEN n is 20 + n, n from 1 to 9
  kRegexClose = 30,    // CLOSE n is 30 + n
};

class RegexProgram {
 public:
  static constexpr int kGroupCount = 10;    // registers; group 0 is the whole match
  static constexpr int kNodeHeader = 3;     // opcode + 16-bit next offset
  static constexpr int kMaxCodeSize = 32767;
  static constexpr int kNoNode = -1;

  // Set by the compiler.
  std::vector<std::uint8_t> code;   // exactly the size the counting pass found
  std::string required_literal;     // every match contains it (empty: none)

  // Derived from code by Analyse(), for the matcher only.
  std::uint8_t first_byte = 0;      // when not 0, every match begins with it
  bool anchored = false;            // every match begins at position 0
  std::vector<std::bitset<256>> classes;  // membership of each ANYOF/ANYBUT set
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
  const char* OperandText(int node) const {
    return reinterpret_cast<const char*>(code.data()) + node + kNodeHeader;
  }

  // Fills the derived fields and tables from code.
  void Analyse();
  void Clear();
};
