#include "regex/regex_compiler.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

#include "regex/regex_program.h"

const char* const RegexCompiler::kTooManyParensFormat = "Too many parens (). Max number allowed in expression is %d\n";

namespace {

constexpr int kDummy = -1;  // node position handed out while counting
constexpr char kMeta[] = "^$.[()|?+*\\";

bool IsRepeat(int c) { return c == '*' || c == '+' || c == '?'; }
bool IsMeta(int c) { return c != 0 && std::strchr(kMeta, c) != nullptr; }

// Literal sets. Their size is bounded so that the work per parsed item is
// too: beyond these, facts are weakened (never made wrong).
using LiteralSet = std::vector<std::string>;
constexpr std::size_t kMaxSetSize = 16;
constexpr std::size_t kMaxLiteralLength = 256;
constexpr std::size_t kMaxClassForSet = 4;  // a class with more members counts as unknown

void Tidy(LiteralSet* set) {
  std::sort(set->begin(), set->end());
  set->erase(std::unique(set->begin(), set->end()), set->end());
}

bool HasEmpty(const LiteralSet& set) {
  return std::any_of(set.begin(), set.end(), [](const std::string& s) { return s.empty(); });
}

// Every string of a with every string of b appended; false when the result
// would be too big.
bool Cross(const LiteralSet& a, const LiteralSet& b, LiteralSet* out) {
  if (a.size() * b.size() > kMaxSetSize) return false;
  LiteralSet result;
  for (const std::string& x : a) {
    for (const std::string& y : b) {
      if (x.size() + y.size() > kMaxLiteralLength) return false;
      result.push_back(x + y);
    }
  }
  Tidy(&result);
  *out = std::move(result);
  return true;
}

// Shortened to their first (from_end: last) kMaxLiteralLength bytes: still
// prefixes (suffixes) of whatever they were prefixes (suffixes) of.
LiteralSet Shortened(LiteralSet set, bool from_end) {
  for (std::string& s : set) {
    if (s.size() > kMaxLiteralLength)
      s = from_end ? s.substr(s.size() - kMaxLiteralLength) : s.substr(0, kMaxLiteralLength);
  }
  Tidy(&set);
  return set;
}

// A set usable as "every match contains one of these": empty when one of
// them is the empty string (then nothing is known).
LiteralSet Required(LiteralSet set) {
  if (set.empty() || HasEmpty(set)) return {};
  return set;
}

// The more selective of two required sets: the one whose shortest member is
// longer, then the one with fewer members; a when they tie.
const LiteralSet& Better(const LiteralSet& a, const LiteralSet& b) {
  auto shortest = [](const LiteralSet& set) {
    std::size_t n = kMaxLiteralLength + 1;
    for (const std::string& s : set) n = std::min(n, s.size());
    return set.empty() ? std::size_t(0) : n;
  };
  std::size_t sa = shortest(a);
  std::size_t sb = shortest(b);
  if (sa != sb) return sa > sb ? a : b;
  if (a.empty() != b.empty()) return a.empty() ? b : a;
  return b.size() < a.size() ? b : a;
}

}  // namespace

// What is known about the strings one parsed item matches. Either the item
// matches exactly the strings of `exact` (small sets only), or: every match
// begins with one of `prefix`, ends with one of `suffix` ({""}: nothing
// known) and contains one of `required` (empty: nothing known).
struct RegexCompiler::Facts {
  bool is_exact = true;
  LiteralSet exact{""};
  LiteralSet prefix{""};
  LiteralSet suffix{""};
  LiteralSet required;

  static Facts Exact(LiteralSet set) {
    Facts f;
    f.exact = std::move(set);
    Tidy(&f.exact);
    for (const std::string& s : f.exact) {
      if (s.size() > kMaxLiteralLength) return f.Inexact();
    }
    if (f.exact.size() > kMaxSetSize) return Unknown();
    return f;
  }
  static Facts Unknown() {
    Facts f;
    f.is_exact = false;
    f.exact.clear();
    return f;
  }
  LiteralSet Prefixes() const { return is_exact ? exact : prefix; }
  LiteralSet Suffixes() const { return is_exact ? exact : suffix; }
  LiteralSet Requires() const {
    if (!is_exact) return required;
    return Required(Shortened(exact, false));
  }
  // The same knowledge without the claim of exactness.
  Facts Inexact() const {
    if (!is_exact) return *this;
    Facts f = Unknown();
    f.prefix = Shortened(exact, false);
    f.suffix = Shortened(exact, true);
    f.required = Required(f.prefix);
    return f;
  }

  // This item followed by next.
  static Facts Concat(const Facts& a, const Facts& b) {
    LiteralSet joined;
    if (a.is_exact && b.is_exact && Cross(a.exact, b.exact, &joined)) return Exact(std::move(joined));
    Facts f = Unknown();
    if (!a.is_exact) {
      f.prefix = a.prefix;
    } else if (!Cross(a.exact, b.Prefixes(), &f.prefix)) {
      f.prefix = Shortened(a.exact, false);
    }
    if (!b.is_exact) {
      f.suffix = b.suffix;
    } else if (!Cross(a.Suffixes(), b.exact, &f.suffix)) {
      f.suffix = Shortened(b.exact, true);
    }
    if (HasEmpty(f.prefix)) f.prefix = {""};
    if (HasEmpty(f.suffix)) f.suffix = {""};
    LiteralSet middle;
    if (!Cross(a.Suffixes(), b.Prefixes(), &middle)) middle.clear();
    f.required = Better(Better(Better(a.Requires(), b.Requires()), Required(middle)),
                        Better(Required(f.prefix), Required(f.suffix)));
    return f;
  }

  // One of a or b.
  static Facts Either(const Facts& a, const Facts& b) {
    if (a.is_exact && b.is_exact && a.exact.size() + b.exact.size() <= kMaxSetSize) {
      LiteralSet both = a.exact;
      both.insert(both.end(), b.exact.begin(), b.exact.end());
      return Exact(std::move(both));
    }
    Facts f = Unknown();
    auto unite = [](LiteralSet x, const LiteralSet& y) {
      if (x.empty() || y.empty() || HasEmpty(x) || HasEmpty(y) || x.size() + y.size() > kMaxSetSize)
        return LiteralSet{};
      x.insert(x.end(), y.begin(), y.end());
      Tidy(&x);
      return x;
    };
    f.prefix = unite(Shortened(a.Prefixes(), false), Shortened(b.Prefixes(), false));
    f.suffix = unite(Shortened(a.Suffixes(), true), Shortened(b.Suffixes(), true));
    if (f.prefix.empty()) f.prefix = {""};
    if (f.suffix.empty()) f.suffix = {""};
    f.required = unite(a.Requires(), b.Requires());
    return f;
  }

  // One or more repetitions: the item's ends and needs stay.
  Facts Repeated() const {
    Facts f = Inexact();
    return f;
  }
  // The item or nothing.
  Facts Optional() const {
    if (is_exact) {
      LiteralSet set = exact;
      set.push_back("");
      return Exact(std::move(set));
    }
    return Unknown();
  }
};

RegexCompileResult RegexCompiler::Compile(std::string_view expression, RegexProgram* program, std::string* message) {
  program->Clear();
  if (message) message->clear();
  std::size_t nul = expression.find('\0');
  if (nul != std::string_view::npos) expression = expression.substr(0, nul);

  RegexCompiler counter(expression, program);
  unsigned flags = 0;
  int node = kDummy;
  Facts facts;
  bool ok = counter.Expression(false, &flags, &node, &facts);
  if (counter.too_many_groups_) {
    if (message) *message = QString::asprintf(kTooManyParensFormat, kMaxGroups + 1).toStdString();
    return RegexCompileResult::kTooManyGroups;
  }
  if (!ok) return RegexCompileResult::kSyntaxError;
  if (counter.too_long_ || counter.size_ > std::size_t(RegexProgram::kMaxCodeSize)) return RegexCompileResult::kTooLong;

  program->code.assign(counter.size_, 0);
  RegexCompiler writer(expression, program);
  writer.emitting_ = true;
  if (!writer.Expression(false, &flags, &node, &facts) || writer.size_ != counter.size_) {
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
  RegexAnalysis& analysis = program->analysis;
  if (facts.is_exact) {
    analysis.literals = Required(facts.exact);
    analysis.is_literal = analysis.literals.size() == 1 && !writer.anchors_;
  } else {
    analysis.literals = Better(facts.required, Better(Required(facts.prefix), Required(facts.suffix)));
  }
  program->Analyse();
  return RegexCompileResult::kOk;
}

// expression: branch ("|" branch)*, wrapped in OPEN/CLOSE for a group, ended
// by END at the top level. Every branch's last node is linked to the closer.
bool RegexCompiler::Expression(bool paren, unsigned* flags, int* node, Facts* facts) {
  *flags = kHasWidth;
  int group = 0;
  int ret = kDummy;
  bool have_ret = false;
  if (paren) {
    if (groups_ > kMaxGroups) {
      too_many_groups_ = true;
      return false;
    }
    group = groups_++;
    ret = Node(kRegexOpen + group);
    have_ret = true;
  }

  unsigned branch_flags = 0;
  int branch = kDummy;
  Facts branch_facts;
  if (!Branch(&branch_flags, &branch, facts)) return false;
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
    if (!Branch(&branch_flags, &branch, &branch_facts)) return false;
    if (emitting_) *facts = Facts::Either(*facts, branch_facts);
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
bool RegexCompiler::Branch(unsigned* flags, int* node, Facts* facts) {
  *flags = 0;
  *facts = Facts();
  int ret = Node(kRegexBranch);
  int chain = kDummy;
  bool have_chain = false;
  while (!AtEnd() && Peek() != '|' && Peek() != ')') {
    unsigned piece_flags = 0;
    int latest = kDummy;
    Facts piece_facts;
    if (!Piece(&piece_flags, &latest, &piece_facts)) return false;
    if (emitting_) *facts = Facts::Concat(*facts, piece_facts);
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
bool RegexCompiler::Piece(unsigned* flags, int* node, Facts* facts) {
  unsigned atom_flags = 0;
  int ret = kDummy;
  if (!Atom(&atom_flags, &ret, facts)) return false;
  int op = Peek();
  if (!IsRepeat(op)) {
    *flags = atom_flags;
    *node = ret;
    return true;
  }
  // A loop over something that can match nothing would never advance.
  if (!(atom_flags & kHasWidth) && op != '?') return false;
  *flags = op == '*' ? kStartsWithRepetition : op == '+' ? (kStartsWithRepetition | kHasWidth) : 0u;
  if (emitting_) *facts = op == '*' ? Facts::Unknown() : op == '+' ? facts->Repeated() : facts->Optional();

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

bool RegexCompiler::Atom(unsigned* flags, int* node, Facts* facts) {
  *flags = 0;
  *facts = Facts();  // the empty string, for the anchors
  int c = Peek();
  ++pos_;
  switch (c) {
    case '^':
      *node = Node(kRegexBol);
      anchors_ = true;
      return true;
    case '$':
      *node = Node(kRegexEol);
      anchors_ = true;
      return true;
    case '.':
      *node = Node(kRegexAny);
      *flags = kHasWidth | kSimple;
      *facts = Facts::Unknown();
      return true;
    case '[': *flags = kHasWidth | kSimple; return BracketExpression(node, facts);
    case '(': {
      unsigned group_flags = 0;
      if (!Expression(true, &group_flags, node, facts)) return false;
      *flags = group_flags & (kHasWidth | kStartsWithRepetition);
      return true;
    }
    case '|':
    case ')': return false;  // Branch never hands these over
    case '?':
    case '+':
    case '*': return false;  // repetition of nothing
    case '\\':
      if (AtEnd()) return false;  // trailing backslash
      *node = Node(kRegexExactly);
      if (emitting_) *facts = Facts::Exact({std::string(1, char(Peek()))});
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
      if (emitting_) *facts = Facts::Exact({std::string(text_.substr(pos_, length))});
      for (std::size_t i = 0; i < length; ++i) Byte(static_cast<unsigned char>(text_[pos_ + i]));
      Byte(0);
      pos_ += length;
      return true;
    }
  }
}

// "[" already consumed. Bytes and ranges compare as unsigned values, so a
// range may run from ASCII into bytes at or above 0x80.
bool RegexCompiler::BracketExpression(int* node, Facts* facts) {
  *facts = Facts::Unknown();
  bool negated = Peek() == '^';
  if (negated) {
    *node = Node(kRegexAnyBut);
    ++pos_;
  } else {
    *node = Node(kRegexAnyOf);
  }
  const std::size_t members_at = size_;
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
  const std::size_t members_end = size_;
  Byte(0);
  if (Peek() != ']') return false;  // missing "]"
  ++pos_;
  if (emitting_ && !negated && !too_long_) {
    // A class of a few bytes is a small choice of one-byte literals.
    LiteralSet members;
    for (std::size_t at = members_at; at < members_end; ++at) members.emplace_back(1, char(program_->code[at]));
    Tidy(&members);
    if (members.size() <= kMaxClassForSet) *facts = Facts::Exact(std::move(members));
  }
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
