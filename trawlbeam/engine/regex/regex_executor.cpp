/*
 * Finds the leftmost match of a compiled program by backtracking. Execute discards subjects that
 * cannot match, picks a way to step through start positions and calls Try on them from left to
 * right until one succeeds. Try walks the nodes and pushes an entry for each open choice or
 * register change; on a mismatch Fail pops entries, undoing registers, until one offers another
 * way on. Once the steps of one Execute exceed its budget, Try also consults and fills a table of
 * failed states, which later starts share. Stack, counters and table are members, so one executor
 * cannot run two searches at once.
 */
#include "regex/regex_executor.h"

#include <cstring>

namespace {

// Above this many bits the remembered failures go into a hash set, whose
// size follows the work actually done rather than nodes times positions.
constexpr std::uint64_t kMaxMemoBits = std::uint64_t(1) << 28;

}  // namespace

bool RegexExecutor::Execute(const RegexProgram& program, std::string_view subject, bool starts_line) {
  // Registers and stack entries hold positions as signed 32-bit numbers, hence the size limit. An
  // oversized subject gives the same false as a mismatch, and the early returns before Try leave
  // the group registers as the previous call set them.
  if (program.code.empty() || subject.size() >= 0x7FFFFFFFu) return false;
  if (subject.data() == nullptr) subject = std::string_view("", 0);  // memmem and memchr want a real pointer
  program_ = &program;
  subject_ = reinterpret_cast<const unsigned char*>(subject.data());
  length_ = std::uint32_t(subject.size());
  starts_line_ = starts_line;
  steps_ = 0;
  // Plain backtracking is linear on ordinary lines; only beyond that does
  // remembering failures pay for its table.
  step_budget_ = std::uint64_t(length_ + 1) * 16 + 4096;
  // Failures are keyed by position in this subject, so none may carry over from the previous one.
  // For an 80-byte subject the budget is 81 * 16 + 4096 = 5392 steps, shared by all its start
  // positions.
  remembering_ = false;

  const char* text = subject.data();
  if (!program.required_literal.empty()) {
    if (program.required_literal.size() > subject.size()) return false;
    if (!memmem(text, subject.size(), program.required_literal.data(), program.required_literal.size())) return false;
  }

  // Node 0's operand is the literal's node, and operand_info holds that literal's length. No node
  // is run, so just group 0 is set and the other registers stay -1.
  if (program.pure_literal) {
    // A single literal is its own leftmost match.
    const char* literal = program.OperandText(program.Operand(0));
    std::size_t literal_length = std::size_t(program.operand_info[std::size_t(program.Operand(0))]);
    const void* found = memmem(text, subject.size(), literal, literal_length);
    if (!found) return false;
    for (int g = 0; g < RegexProgram::kGroupCount; ++g) group_start[g] = group_end[g] = -1;
    group_start[0] = int(static_cast<const char*>(found) - text);
    group_end[0] = group_start[0] + int(literal_length);
    return true;
  }

  // BOL matches at position 0 alone, and a leading repetition of ANY can itself skip to any later
  // start, so trying further starts could find nothing new.
  if (program.anchored || program.leading_any_star) return Try(0);

  // Zero means that no single first byte is known. Otherwise memchr jumps from one possible start
  // to the next.
  if (program.first_byte != 0) {
    std::uint32_t pos = 0;
    while (pos < length_) {
      const void* hit = std::memchr(text + pos, program.first_byte, length_ - pos);
      if (!hit) return false;
      pos = std::uint32_t(static_cast<const char*>(hit) - text);
      if (Try(pos)) return true;
      ++pos;
    }
    return false;
  }

  if (program.start_set_valid) {
    // No match can be empty here, so the terminating position needs no try.
    for (std::uint32_t pos = 0; pos < length_; ++pos) {
      if (program.start_set.test(subject_[pos]) && Try(pos)) return true;
    }
    return false;
  }

  // The end position is included because a program that can match empty text may match there, even
  // in an empty subject.
  for (std::uint32_t pos = 0; pos <= length_; ++pos) {
    if (Try(pos)) return true;
  }
  return false;
}

// Returns the highest count, from the given one down to the minimum, whose next subject byte
// equals the first byte of a following literal. For a* followed by "ab" on "aaab", count 3 gives
// 2, because the last "a" at or before offset 3 is at offset 2.
int RegexExecutor::NextCount(int node, std::uint32_t start, int count) const {
  const RegexProgram& p = *program_;
  int minimum = p.Op(node) == kRegexPlus ? 1 : 0;
  if (count < minimum) return -1;
  int after = p.Next(node);
  if (after == RegexProgram::kNoNode || p.Op(after) != kRegexExactly) return count;
  // Only counts that leave the look-ahead byte next are worth a try.
  unsigned char look_ahead = p.code[std::size_t(p.Operand(after))];
  const unsigned char* base = subject_ + start;
  // A count that reaches the end leaves no byte for the literal, so it drops by one. This also
  // keeps memrchr inside the subject, since its range includes the byte at offset count.
  if (start + std::uint32_t(count) >= length_) {
    if (count == 0 || start + std::uint32_t(count) > length_) return -1;
    --count;  // the terminator never equals a literal byte
    if (count < minimum) return -1;
  }
  const void* hit = memrchr(base + minimum, look_ahead, std::size_t(count - minimum + 1));
  if (!hit) return -1;
  return int(static_cast<const unsigned char*>(hit) - base);
}

// Runs the program from one start. A node that succeeds moves on to its next offset at the bottom
// of the loop; cases that choose the node themselves use continue, and mismatches jump to fail.
// The stack is cleared because an earlier success leaves its entries behind, while the steps and
// remembered failures deliberately carry over between starts.
bool RegexExecutor::Try(std::uint32_t start) {
  const RegexProgram& p = *program_;
  const std::uint8_t* code = p.code.data();
  for (int g = 0; g < RegexProgram::kGroupCount; ++g) group_start[g] = group_end[g] = -1;
  stack_.clear();

  int node = 0;
  std::uint32_t pos = start;
  for (;;) {
    // The switch can happen in the middle of a try. Plain kRepeat entries already on the stack
    // remain usable and simply count down as before.
    if (++steps_ > step_budget_ && !remembering_) StartRemembering();
    int op = code[node];
    switch (op) {
      case kRegexEnd:
        group_start[0] = int(start);
        group_end[0] = int(pos);
        return true;
      case kRegexBol:
        if (pos != 0 || !starts_line_) goto fail;
        break;
      case kRegexEol:
        if (pos != length_) goto fail;
        break;
      case kRegexAny:
        if (pos >= length_) goto fail;
        ++pos;
        break;
      case kRegexAnyOf:
        if (pos >= length_ || !p.classes[std::size_t(p.operand_info[std::size_t(node)])].test(subject_[pos])) goto fail;
        ++pos;
        break;
      case kRegexAnyBut:
        if (pos >= length_ || p.classes[std::size_t(p.operand_info[std::size_t(node)])].test(subject_[pos])) goto fail;
        ++pos;
        break;
      case kRegexExactly: {
        std::uint32_t literal_length = std::uint32_t(p.operand_info[std::size_t(node)]);
        const std::uint8_t* literal = code + node + RegexProgram::kNodeHeader;
        // pos stays at or below length_, so the subtraction cannot wrap. Testing the length first
        // keeps both the byte read and memcmp inside the subject.
        if (length_ - pos < literal_length || subject_[pos] != literal[0] ||
            std::memcmp(subject_ + pos, literal, literal_length) != 0)
          goto fail;
        pos += literal_length;
        break;
      }
      case kRegexNothing:
      case kRegexBack: break;
      case kRegexBranch: {
        int next = p.Next(node);
        if (next == RegexProgram::kNoNode || code[next] != kRegexBranch) {
          node = p.Operand(node);  // no choice
          continue;
        }
        // The mark goes below the alternative, so it is popped only after the last branch of the
        // chain has failed. Pushed the other way round, it would record a failure while branches
        // were still untried.
        if (remembering_) {
          if (RememberedFailure(node, pos)) goto fail;
          stack_.push_back({pos, 0, std::uint16_t(node), kMarkFailed});
        }
        stack_.push_back({pos, 0, std::uint16_t(next), kAlternative});
        node = p.Operand(node);
        continue;
      }
      case kRegexStar:
      case kRegexPlus: {
        int operand = p.Operand(node);
        if (remembering_) {
          // From `low` on, the operand may take bytes; the rest of the
          // program is tried after each count, the greatest first. A state
          // remembered as failed also covers the later positions of its run.
          std::uint32_t low = pos;
          // The mandatory first byte of a PLUS is taken here, so low is the first position where
          // the rest of the program may be tried, for both kinds of repetition.
          if (op == kRegexPlus) {
            if (pos >= length_ || !Accepts(operand, subject_[pos])) goto fail;
            low = pos + 1;
          }
          if (RememberedFailure(node, low)) goto fail;
          // The scan also stops before a remembered position, since everything from there to the
          // end of the run has failed already. With low 5 and position 20 remembered, high stops
          // at 19.
          std::uint32_t high = low;
          while (high < length_ && Accepts(operand, subject_[high]) && !RememberedFailure(node, high + 1)) ++high;
          steps_ += high - low;
          std::int64_t candidate = HighestCandidate(node, low, high);
          if (candidate < 0) {
            RememberFailures(node, low, high);
            goto fail;
          }
          // Positions above the candidate lack the look-ahead byte and can be recorded without a
          // try. In a run from 5 to 9 with that byte at 7, positions 8 and 9 are marked and 7 is
          // tried.
          if (std::uint32_t(candidate) < high) RememberFailures(node, std::uint32_t(candidate) + 1, high);
          // Here value is an absolute subject position, not a count as in kRepeat, and pos holds
          // low, the bottom of the range.
          stack_.push_back({low, std::int32_t(candidate), std::uint16_t(node), kRepeatMemo});
          pos = std::uint32_t(candidate);
          node = p.Next(node);
          if (node == RegexProgram::kNoNode) goto fail;
          continue;
        }
        std::uint32_t count = 0;
        const unsigned char* s = subject_ + pos;
        std::uint32_t available = length_ - pos;
        switch (code[operand]) {
          case kRegexAny: count = available; break;
          case kRegexExactly: {
            unsigned char c = code[p.Operand(operand)];
            while (count < available && s[count] == c) ++count;
            break;
          }
          case kRegexAnyOf: {
            const auto& set = p.classes[std::size_t(p.operand_info[std::size_t(operand)])];
            while (count < available && set.test(s[count])) ++count;
            break;
          }
          case kRegexAnyBut: {
            const auto& set = p.classes[std::size_t(p.operand_info[std::size_t(operand)])];
            while (count < available && !set.test(s[count])) ++count;
            break;
          }
          // Any other operand takes no bytes: count stays 0, which NextCount refuses for a PLUS.
          default: break;
        }
        steps_ += count;
        int n = NextCount(node, pos, int(count));
        if (n < 0) goto fail;
        stack_.push_back({pos, n, std::uint16_t(node), kRepeat});
        pos += std::uint32_t(n);
        node = p.Next(node);
        if (node == RegexProgram::kNoNode) goto fail;
        continue;
      }
      default:
        // The strict comparison leaves out group 0, whose registers are set at kRegexEnd. The old
        // value is pushed before the overwrite, so backtracking out of a repeated group brings
        // back its previous pass; the entry's node field carries the group number.
        if (op > kRegexOpen && op < kRegexOpen + RegexProgram::kGroupCount) {
          int g = op - kRegexOpen;
          stack_.push_back({0, group_start[g], std::uint16_t(g), kRestoreStart});
          group_start[g] = int(pos);
        } else if (op > kRegexClose && op < kRegexClose + RegexProgram::kGroupCount) {
          int g = op - kRegexClose;
          stack_.push_back({0, group_end[g], std::uint16_t(g), kRestoreEnd});
          group_end[g] = int(pos);
        } else {
          goto fail;  // not an opcode: a damaged program matches nothing
        }
        break;
    }
    node = p.Next(node);
    // A chain that runs out without reaching kRegexEnd falls through into fail and counts as a
    // mismatch.
    if (node != RegexProgram::kNoNode) continue;
  fail:
    if (!Fail(&node, &pos)) return false;
  }
}

// Unwinds to the latest choice point and sets node and pos to resume there.
bool RegexExecutor::Fail(int* node, std::uint32_t* pos) {
  const RegexProgram& p = *program_;
  // A break below leaves only the switch, so undo entries, marks and exhausted repetitions are
  // dealt with in passing until a choice resumes or the stack is empty.
  while (!stack_.empty()) {
    Entry entry = stack_.back();
    stack_.pop_back();
    switch (entry.kind) {
      case kAlternative: {
        // One entry stands for all remaining branches. With three branches, popping the second
        // pushes the third before the second is resumed.
        int branch = entry.node;
        int next = p.Next(branch);
        if (next != RegexProgram::kNoNode && p.Op(next) == kRegexBranch)
          stack_.push_back({entry.pos, 0, std::uint16_t(next), kAlternative});
        *node = p.Operand(branch);
        *pos = entry.pos;
        return true;
      }
      case kRepeat: {
        int n = NextCount(entry.node, entry.pos, entry.value - 1);
        if (n < 0) break;
        stack_.push_back({entry.pos, n, entry.node, kRepeat});
        *node = p.Next(entry.node);
        *pos = entry.pos + std::uint32_t(n);
        return true;
      }
      case kRepeatMemo: {
        // The rest failed after this count, and after every greater one.
        std::uint32_t failed = std::uint32_t(entry.value);
        // Counting down from the top keeps the table's rule: when a position is marked, the later
        // ones of its run are marked already, so one look-up can answer for them all.
        RememberFailure(entry.node, failed);
        // Stopping at the lowest position also prevents failed - 1 from wrapping round when failed
        // is 0.
        if (failed == entry.pos) break;
        std::int64_t candidate = HighestCandidate(entry.node, entry.pos, failed - 1);
        if (candidate < 0) {
          RememberFailures(entry.node, entry.pos, failed - 1);
          break;
        }
        steps_ += failed - std::uint32_t(candidate);
        if (std::uint32_t(candidate) + 1 < failed)
          RememberFailures(entry.node, std::uint32_t(candidate) + 1, failed - 1);
        stack_.push_back({entry.pos, std::int32_t(candidate), entry.node, kRepeatMemo});
        *node = p.Next(entry.node);
        *pos = std::uint32_t(candidate);
        return true;
      }
      case kRestoreStart: group_start[entry.node] = entry.value; break;
      case kRestoreEnd: group_end[entry.node] = entry.value; break;
      case kMarkFailed: RememberFailure(entry.node, entry.pos); break;
    }
  }
  return false;
}

void RegexExecutor::StartRemembering() {
  remembering_ = true;
  // One bit for each slot and each position, the end included: 3 slots over 1000 bytes need 3003
  // bits, rounded up to 47 words.
  std::uint64_t bits = std::uint64_t(program_->memo_slot_count) * (std::uint64_t(length_) + 1);
  memo_in_bits_ = bits <= kMaxMemoBits;
  if (memo_in_bits_) {
    memo_bits_.assign(std::size_t((bits + 63) / 64), 0);
  } else {
    memo_set_.clear();
  }
}

bool RegexExecutor::RememberedFailure(int node, std::uint32_t pos) const {
  // Positions run from 0 to length_, so the factor length_ + 1 keeps slots apart. With length 100,
  // slot 2 and position 3 the key is 205, which is bit 13 of word 3. RememberFailure must compute
  // the same key.
  std::uint64_t key = std::uint64_t(program_->memo_slot[std::size_t(node)]) * (std::uint64_t(length_) + 1) + pos;
  if (memo_in_bits_) return (memo_bits_[std::size_t(key >> 6)] >> (key & 63)) & 1;
  return memo_set_.count(key) != 0;
}

void RegexExecutor::RememberFailure(int node, std::uint32_t pos) {
  std::uint64_t key = std::uint64_t(program_->memo_slot[std::size_t(node)]) * (std::uint64_t(length_) + 1) + pos;
  if (memo_in_bits_) {
    memo_bits_[std::size_t(key >> 6)] |= std::uint64_t(1) << (key & 63);
  } else {
    memo_set_.insert(key);
  }
}

void RegexExecutor::RememberFailures(int node, std::uint32_t from, std::uint32_t to) {
  for (std::uint64_t at = from; at <= to; ++at) RememberFailure(node, std::uint32_t(at));
}

// Must accept the same bytes as the counting loops in Try; otherwise results would change once
// remembering starts.
bool RegexExecutor::Accepts(int operand, unsigned char byte) const {
  const RegexProgram& p = *program_;
  switch (p.Op(operand)) {
    case kRegexAny: return true;
    case kRegexExactly: return byte == p.code[std::size_t(p.Operand(operand))];
    case kRegexAnyOf: return p.classes[std::size_t(p.operand_info[std::size_t(operand)])].test(byte);
    case kRegexAnyBut: return !p.classes[std::size_t(p.operand_info[std::size_t(operand)])].test(byte);
    default: return false;
  }
}

// Does the work of NextCount with absolute positions. The minimum needs no check, because low
// already lies past the mandatory byte of a PLUS.
std::int64_t RegexExecutor::HighestCandidate(int node, std::uint32_t low, std::uint32_t high) const {
  const RegexProgram& p = *program_;
  int after = p.Next(node);
  if (after == RegexProgram::kNoNode || p.Op(after) != kRegexExactly) return high;
  // The terminator never equals a literal byte.
  if (high >= length_) {
    if (low >= length_) return -1;
    high = length_ - 1;
  }
  unsigned char look_ahead = p.code[std::size_t(p.Operand(after))];
  const void* hit = memrchr(subject_ + low, look_ahead, std::size_t(high - low + 1));
  if (!hit) return -1;
  return static_cast<const unsigned char*>(hit) - subject_;
}
