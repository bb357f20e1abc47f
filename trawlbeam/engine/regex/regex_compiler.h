// RegexCompiler: turns expression text into a RegexProgram. The parser runs
// twice over the text: the first pass only counts the bytes the nodes need,
// the second writes them into a buffer of exactly that size, so the program
// is one allocation and its offsets are final. Parsing is recursive descent
// (expression, branch, piece, atom); the depth is bounded because a group
// needs a "(" and only nine groups are allowed.
//
// The compiler shows nothing: it returns what went wrong, with the text
// meant for the user where it has one of its own, and the caller decides
// whether and how to show it. While writing the program the parse also
// works out which literals every match must contain (RegexAnalysis), so
// that no other code needs to understand the expression's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class RegexProgram;

enum class RegexCompileResult {
  kOk,
  kSyntaxError,    // the caller reports "The expression: %s is not valid"
  kTooManyGroups,  // the message is the "Too many parens" text
  kTooLong,        // the node program would not fit the 16-bit offsets
};

class RegexCompiler {
 public:
  // The most "(" an expression may hold; the next one fails.
  static constexpr int kMaxGroups = 9;

  // Compiles expression (which ends at its first NUL byte, if any) into
  // program. On failure program is left empty and, when message is given
  // and the failure has a text of its own for the user (too many groups),
  // *message receives it; otherwise *message is cleared.
  static RegexCompileResult Compile(std::string_view expression, RegexProgram* program, std::string* message = nullptr);

  // The text for a tenth group; %d is kMaxGroups + 1.
  static const char* const kTooManyParensFormat;

 private:
  enum Flags : unsigned { kHasWidth = 1, kSimple = 2, kStartsWithRepetition = 4 };
  // The literals known about one parsed item (regex_compiler.cpp).
  struct Facts;

  RegexCompiler(std::string_view text, RegexProgram* program) : text_(text), program_(program) {}

  bool Expression(bool paren, unsigned* flags, int* node, Facts* facts);
  bool Branch(unsigned* flags, int* node, Facts* facts);
  bool Piece(unsigned* flags, int* node, Facts* facts);
  bool Atom(unsigned* flags, int* node, Facts* facts);
  bool BracketExpression(int* node, Facts* facts);

  int Node(int op);
  void Byte(int byte);
  void Insert(int op, int at);
  void Tail(int node, int target);
  void OperandTail(int node, int target);
  int NextOf(int node) const;

  bool AtEnd() const { return pos_ >= text_.size(); }
  int Peek() const { return AtEnd() ? 0 : static_cast<unsigned char>(text_[pos_]); }

  std::string_view text_;
  RegexProgram* program_;
  std::size_t pos_ = 0;
  int groups_ = 1;
  bool emitting_ = false;  // false: counting pass
  std::size_t size_ = 0;   // bytes counted or written so far
  bool too_long_ = false;
  bool too_many_groups_ = false;
  bool anchors_ = false;  // "^" or "$" met
};
