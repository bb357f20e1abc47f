// RegexExecutor: runs a RegexProgram over one subject by backtracking.
//
// The backtracking keeps its choice points on an explicit stack that lives
// in the executor and is reused from one Find to the next, so a long subject
// never deepens the call stack (a repeated group on a megabyte line is half a
// million choice points, not half a million frames) and a warm matcher does
// not allocate.
//
// Whether the program can succeed from a given node at a given position
// depends only on that pair: there are no back-references, the continuation
// is fixed by the node's next offsets, and "^" and "$" depend on the
// position alone. So once a search has done more work than a few passes
// over the subject, it remembers the pairs that failed, for the rest of the
// subject and across its start positions, and never explores one twice:
// - a choice (consecutive BRANCH nodes) at a position;
// - a repetition of one byte (STAR, PLUS) in the state "the bytes from
//   position p on may still be taken": it failed when the rest of the
//   program failed after every count the run of accepted bytes allows.
//   Each remembered state also covers every later position of the same run,
//   so a new start inside the run costs one look-up, not a new count-down.
// Every expression thus runs in time proportional to the subject's length
// times the program's size, and gives exactly the answer of plain
// backtracking, which only ever prunes paths that fail.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "regex/regex_program.h"

class RegexExecutor {
 public:
  // Finds the leftmost match of program in subject (whose end plays the part
  // of the terminator). On success fills the group registers; group 0 is the
  // whole match.
  // starts_line false: the subject is not the start of a line, so BOL
  // never matches.
  bool Execute(const RegexProgram& program, std::string_view subject, bool starts_line = true);

  int group_start[RegexProgram::kGroupCount];
  int group_end[RegexProgram::kGroupCount];

  // The work the last Execute did: nodes visited plus subject bytes that
  // repetitions examined. Tests use it to check that the work grows with the
  // subject's length, not with its square.
  std::uint64_t Work() const { return steps_; }

 private:
  enum EntryKind : std::uint8_t {
    kAlternative,   // resume with the BRANCH at node, from pos
    kRepeat,        // STAR/PLUS at node: retry with one byte fewer than count
    kRepeatMemo,    // STAR/PLUS at node while remembering: the rest failed at
                    // value; try below it, down to pos
    kRestoreStart,  // undo group_start[slot] = value
    kRestoreEnd,    // undo group_end[slot] = value
    kMarkFailed,    // everything from (node, pos) failed: remember it
  };
  struct Entry {
    std::uint32_t pos;
    std::int32_t value;  // count for kRepeat, old register for kRestore*
    std::uint16_t node;
    EntryKind kind;
  };

  bool Try(std::uint32_t start);
  bool Fail(int* node, std::uint32_t* pos);
  // Picks the next count to try for a STAR/PLUS, honouring the look-ahead
  // byte; -1 when none is left.
  int NextCount(int node, std::uint32_t start, int count) const;
  bool RememberedFailure(int node, std::uint32_t pos) const;
  void RememberFailure(int node, std::uint32_t pos);
  void RememberFailures(int node, std::uint32_t from, std::uint32_t to);  // [from, to]
  void StartRemembering();
  // Whether the single-byte operand node accepts byte.
  bool Accepts(int operand, unsigned char byte) const;
  // The highest position in [low, high] after which the rest of the program
  // of repetition node is worth trying (its look-ahead byte, if any, sits
  // there); -1 when none.
  std::int64_t HighestCandidate(int node, std::uint32_t low, std::uint32_t high) const;

  const RegexProgram* program_ = nullptr;
  const unsigned char* subject_ = nullptr;
  std::uint32_t length_ = 0;
  bool starts_line_ = true;

  std::vector<Entry> stack_;
  std::uint64_t steps_ = 0;
  std::uint64_t step_budget_ = 0;
  bool remembering_ = false;
  bool memo_in_bits_ = false;
  std::vector<std::uint64_t> memo_bits_;
  std::unordered_set<std::uint64_t> memo_set_;
};
