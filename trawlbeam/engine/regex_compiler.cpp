#include "regex_compiler.h"

#include <QString>

#include <cstring>

#include "message_sink.h"
#include "regex_program.h"

const char* const RegexCompiler::kTooManyParensFormat =
    "Too many parens (). Max number allowed in expression is %d\n";

namespace {

constexpr int kDummy = -1;  // node position handed out while counting
constexpr char kMeta[] = "^$.[()|?+*\\";

bool IsRepeat(int c) { return c == '*' || c == '+' || c == '?'; }
bool IsMeta(int c) { return c != 0 && std::strchr(kMeta, c) != nullptr; }

}  // namespace

RegexCompileResult RegexCompiler::Compile(std::string_view expression, RegexProgram* program) {
  program->Clear();
  std::size_t nul = expression.find('\0');
  if (nul != std::string_view::npos) expression = expression.substr(0, nul);

  RegexCompiler counter(expression, program);
  unsigned flags = 0;
  int node = kDummy;
  bool ok = counter.Expression(false, &flags, &node);
  if (counter.too_many_groups_) return RegexCompileResult::kTooManyGroups;
  if (!ok) return RegexCompileResult::kSyntaxError;
  if (counter.too_long_ || counter.size_ > std::size_t(RegexProgram::kMaxCodeSize))
    return RegexCompileResult::kTooLong;

  program->code.assign(counter.size_, 0);
  RegexCompiler writer(expression, program);
  writer.emitting_ = true;
  if (!writer.Expression(false, &flags, &node) || writer.size_ != counter.size_) {
    program->Clear();
    return RegexCompileResult::kSyntaxError;  // cannot happen: both passes parse the same text
  }

  // The required literal, only for a single top-level alternative that
  // starts with a repetition (the parser's flags say so; the other fast-path
  // fields are read off the code by Analyse).
  const int top = 0;
  if ((flags & kStartsWithRepetition) && program->Next(top) != RegexProgram::kNoNode &&
      program->Op(program->Next(top)) == kRegexEnd) {
    // Follow the alternative's sequence; a BACK would lead into a loop,
    // and a top-level sequence never holds one, but stop there regardless.
    const char* longest = nullptr;
    std::size_t longest_length = 0;
    int steps = 0;
    for (int n = program->Operand(top); n != RegexProgram::kNoNode && steps < RegexProgram::kMaxCodeSize;
         n = program->Next(n), ++steps) {
      if (program->Op(n) == kRegexBack) break;
      if (program->Op(n) == kRegexExactly) {
        std::size_t length = std::strlen(program->OperandText(n));
        if (length >= longest_length) {
          longest = program->OperandText(n);
          longest_length = length;
        }
      }
    }
    if (longest) program->required_literal.assign(longest, longest_length);
  }
  program->Analyse();
  return RegexCompileResult::kOk;
}

// expression: branch ("|" branch)*, wrapped in OPEN/CLOSE for a group, ended
// by END at the top level. Every branch's last node is linked to the closer.
bool RegexCompiler::Expression(bool paren, unsigned* flags, int* node) {
  *flags = kHasWidth;
  int group = 0;
  int ret = kDummy;
  bool have_ret = false;
  if (paren) {
    if (groups_ > kMaxGroups) {
      // The user sees this one directly; every other error is left to the caller.
      ShowMessage(QString::asprintf(kTooManyParensFormat, kMaxGroups + 1), MessageKind::Warning);
      too_many_groups_ = true;
      return false;
    }
    group = groups_++;
    ret = Node(kRegexOpen + group);
    have_ret = true;
  }

  unsigned branch_flags = 0;
  int branch = kDummy;
  if (!Branch(&branch_flags, &branch)) return false;
  if (have_ret) {
    Tail(ret, branch);
  } else {
    ret = branch;
    have_ret = true;
  }
  if (!(branch_flags & kHasWidth)) *flags &= ~kHasWidth;
  *flags |= branch_flags & kStartsWithRepetition;
  while (Peek() == '|') {
    ++pos_;
    if (!Branch(&branch_flags, &branch)) return false;
    Tail(ret, branch);
    if (!(branch_flags & kHasWidth)) *flags &= ~kHasWidth;
    *flags |= branch_flags & kStartsWithRepetition;
  }

  int ender = Node(paren ? kRegexClose + group : kRegexEnd);
  Tail(ret, ender);
  if (emitting_) {
    for (int b = ret; b != RegexProgram::kNoNode && b != ender; b = NextOf(b)) OperandTail(b, ender);
  }

  if (paren) {
    if (Peek() != ')') return false;  // missing ")"
    ++pos_;
  } else if (!AtEnd()) {
    return false;  // an unmatched ")"
  }
  *node = ret;
  return true;
}

// branch: a BRANCH node followed by zero or more pieces (NOTHING when none).
bool RegexCompiler::Branch(unsigned* flags, int* node) {
  *flags = 0;
  int ret = Node(kRegexBranch);
  int chain = kDummy;
  bool have_chain = false;
  while (!AtEnd() && Peek() != '|' && Peek() != ')') {
    unsigned piece_flags = 0;
    int latest = kDummy;
    if (!Piece(&piece_flags, &latest)) return false;
    *flags |= piece_flags & kHasWidth;
    if (!have_chain) {
      *flags |= piece_flags & kStartsWithRepetition;
    } else {
      Tail(chain, latest);
    }
    chain = latest;
    have_chain = true;
  }
  if (!have_chain) Node(kRegexNothing);
  *node = ret;
  return true;
}

// piece: an atom, optionally followed by "*", "+" or "?".
bool RegexCompiler::Piece(unsigned* flags, int* node) {
  unsigned atom_flags = 0;
  int ret = kDummy;
  if (!Atom(&atom_flags, &ret)) return false;
  int op = Peek();
  if (!IsRepeat(op)) {
    *flags = atom_flags;
    *node = ret;
    return true;
  }
  // A loop over something that can match nothing would never advance.
  if (!(atom_flags & kHasWidth) && op != '?') return false;
  *flags = op == '*' ? kStartsWithRepetition : op == '+' ? (kStartsWithRepetition | kHasWidth) : 0u;

  if (op == '*' && (atom_flags & kSimple)) {
    Insert(kRegexStar, ret);
  } else if (op == '*') {
    // BRANCH(x, BACK to this BRANCH) BRANCH(NOTHING)
    Insert(kRegexBranch, ret);
    OperandTail(ret, Node(kRegexBack));
    OperandTail(ret, ret);
    Tail(ret, Node(kRegexBranch));
    Tail(ret, Node(kRegexNothing));
  } else if (op == '+' && (atom_flags & kSimple)) {
    Insert(kRegexPlus, ret);
  } else if (op == '+') {
    // x BRANCH(BACK to x) BRANCH(NOTHING)
    int next = Node(kRegexBranch);
    Tail(ret, next);
    Tail(Node(kRegexBack), ret);
    Tail(next, Node(kRegexBranch));
    Tail(ret, Node(kRegexNothing));
  } else {
    // BRANCH(x) BRANCH(NOTHING), both leading to the node after
    Insert(kRegexBranch, ret);
    Tail(ret, Node(kRegexBranch));
    int next = Node(kRegexNothing);
    Tail(ret, next);
    OperandTail(ret, next);
  }
  ++pos_;
  if (IsRepeat(Peek())) return false;  // a**, a+?
  *node = ret;
  return true;
}

bool RegexCompiler::Atom(unsigned* flags, int* node) {
  *flags = 0;
  int c = Peek();
  ++pos_;
  switch (c) {
    case '^':
      *node = Node(kRegexBol);
      return true;
    case '$':
      *node = Node(kRegexEol);
      return true;
    case '.':
      *node = Node(kRegexAny);
      *flags = kHasWidth | kSimple;
      return true;
    case '[':
      *flags = kHasWidth | kSimple;
      return BracketExpression(node);
    case '(': {
      unsigned group_flags = 0;
      if (!Expression(true, &group_flags, node)) return false;
      *flags = group_flags & (kHasWidth | kStartsWithRepetition);
      return true;
    }
    case '|':
    case ')':
      return false;  // Branch never hands these over
    case '?':
    case '+':
    case '*':
      return false;  // repetition of nothing
    case '\\':
      if (AtEnd()) return false;  // trailing backslash
      *node = Node(kRegexExactly);
      Byte(Peek());
      ++pos_;
      Byte(0);
      *flags = kHasWidth | kSimple;
      return true;
    default: {
      --pos_;
      std::size_t length = 0;
      while (pos_ + length < text_.size() && !IsMeta(static_cast<unsigned char>(text_[pos_ + length]))) ++length;
      // The operator after a run applies to its last byte alone.
      if (length > 1 && pos_ + length < text_.size() && IsRepeat(static_cast<unsigned char>(text_[pos_ + length])))
        --length;
      *flags = kHasWidth | (length == 1 ? kSimple : 0u);
      *node = Node(kRegexExactly);
      for (std::size_t i = 0; i < length; ++i) Byte(static_cast<unsigned char>(text_[pos_ + i]));
      Byte(0);
      pos_ += length;
      return true;
    }
  }
}

// "[" already consumed. Bytes and ranges compare as unsigned values, so a
// range may run from ASCII into bytes at or above 0x80.
bool RegexCompiler::BracketExpression(int* node) {
  if (Peek() == '^') {
    *node = Node(kRegexAnyBut);
    ++pos_;
  } else {
    *node = Node(kRegexAnyOf);
  }
  if (Peek() == ']' || Peek() == '-') {
    Byte(Peek());
    ++pos_;
  }
  while (!AtEnd() && Peek() != ']') {
    if (Peek() == '-') {
      ++pos_;
      if (AtEnd() || Peek() == ']') {
        Byte('-');
      } else {
        int from = static_cast<unsigned char>(text_[pos_ - 2]);
        int to = Peek();
        if (from > to) return false;  // reversed range
        for (int b = from + 1; b <= to; ++b) Byte(b);
        ++pos_;
      }
    } else {
      Byte(Peek());
      ++pos_;
    }
  }
  Byte(0);
  if (Peek() != ']') return false;  // missing "]"
  ++pos_;
  return true;
}

int RegexCompiler::Node(int op) {
  int at = int(size_);
  if (size_ + RegexProgram::kNodeHeader > std::size_t(RegexProgram::kMaxCodeSize)) too_long_ = true;
  if (emitting_ && !too_long_) {
    program_->code[size_] = std::uint8_t(op);
  }
  size_ += RegexProgram::kNodeHeader;
  return emitting_ ? at : kDummy;
}

void RegexCompiler::Byte(int byte) {
  if (size_ + 1 > std::size_t(RegexProgram::kMaxCodeSize)) too_long_ = true;
  if (emitting_ && !too_long_) program_->code[size_] = std::uint8_t(byte);
  ++size_;
}

// Puts a node in front of the operand that starts at `at`, moving it up.
void RegexCompiler::Insert(int op, int at) {
  if (size_ + RegexProgram::kNodeHeader > std::size_t(RegexProgram::kMaxCodeSize)) too_long_ = true;
  if (emitting_ && !too_long_ && at != kDummy) {
    std::uint8_t* code = program_->code.data();
    std::memmove(code + at + RegexProgram::kNodeHeader, code + at, size_ - std::size_t(at));
    code[at] = std::uint8_t(op);
    code[at + 1] = 0;
    code[at + 2] = 0;
  }
  size_ += RegexProgram::kNodeHeader;
}

int RegexCompiler::NextOf(int node) const { return program_->Next(node); }

// Links the last node of the chain that starts at node to target.
void RegexCompiler::Tail(int node, int target) {
  if (!emitting_ || node == kDummy || target == kDummy) return;
  int last = node;
  for (int steps = 0; steps < RegexProgram::kMaxCodeSize; ++steps) {
    int next = NextOf(last);
    if (next == RegexProgram::kNoNode) break;
    last = next;
  }
  int offset = program_->Op(last) == kRegexBack ? last - target : target - last;
  program_->code[std::size_t(last) + 1] = std::uint8_t(offset & 0xFF);
  program_->code[std::size_t(last) + 2] = std::uint8_t((offset >> 8) & 0xFF);
}

// Tail applied to the operand of a BRANCH; a no-op for any other node.
void RegexCompiler::OperandTail(int node, int target) {
  if (!emitting_ || node == kDummy || program_->Op(node) != kRegexBranch) return;
  Tail(program_->Operand(node), target);
}
