// RegexExecutor: runs a RegexProgram over one subject by backtracking.
//
// The backtracking keeps its choice points on an explicit stack that lives
// in the executor and is reused from one Find to the next, so a long subject
// never deepens the call stack (a repeated group on a megabyte line is half a
// million choice points, not half a million frames) and a warm matcher does
// not allocate. Whether the program can succeed from a given node at a given
// position depends only on that pair (there are no back-references and the
// continuation is fixed by the node's next offsets), so once a search has
// done far more work than the subject's length it starts remembering pairs
// that failed; that keeps expressions such as (a|aa)*b polynomial while
// giving exactly the answer of plain backtracking.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "regex_program.h"

class RegexExecutor {
 public:
  // Finds the leftmost match of program in subject (whose end plays the part
  // of the terminator). On success fills the group registers; group 0 is the
  // whole match.
  bool Execute(const RegexProgram& program, std::string_view subject);

  int group_start[RegexProgram::kGroupCount];
  int group_end[RegexProgram::kGroupCount];

 private:
  enum EntryKind : std::uint8_t {
    kAlternative,   // resume with the BRANCH at node, from pos
    kRepeat,        // STAR/PLUS at node: retry with one byte fewer than count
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
  void StartRemembering();

  const RegexProgram* program_ = nullptr;
  const unsigned char* subject_ = nullptr;
  std::uint32_t length_ = 0;

  std::vector<Entry> stack_;
  std::uint64_t steps_ = 0;
  std::uint64_t step_budget_ = 0;
  bool remembering_ = false;
  bool memo_in_bits_ = false;
  std::vector<std::uint64_t> memo_bits_;
  std::unordered_set<std::uint64_t> memo_set_;
};
