/*
 * Checks the editing functions of the post editor and its undo history. The tag, link, list and
 * word-delete functions take a text with a selection and return the new text with the new
 * selection, which the tests compare with literal results. The history tests record whole texts or
 * single edits, then walk with Undo and Redo until nullopt marks the end. Positions count UTF-16
 * units, so a CR LF pair takes two.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "editing.h"
#include "post_history.h"

namespace tessary {
namespace {

// The first three fields are the state before the call, tag and value its arguments, and the last
// three the expected state. The result positions index the new text, not the old one.
struct TagCase {
  const char* text;
  int sel_start;
  int sel_length;
  const char* tag;
  const char* value;
  const char* result;
  int result_start;
  int result_length;
};

TEST(TessaryEditing, InsertTagReselectsInsideTheTags) {
  // The selection moves right by the length of the opening tag: "[b]" takes start 4 to 7, and
  // "[color=red]" takes 0 to 11. An empty value leaves out the equals sign, and an empty selection
  // puts the caret between the two tags.
  const TagCase cases[] = {
      {"say hello now", 4, 5, "b", "", "say [b]hello[/b] now", 7, 5},
      {"", 0, 0, "quote", "", "[quote][/quote]", 7, 0},
      {"ab", 1, 0, "i", "", "a[i][/i]b", 4, 0},
      {"hello", 0, 5, "color", "red", "[color=red]hello[/color]", 11, 5},
      {"hello", 0, 5, "size", "14", "[size=14]hello[/size]", 9, 5},
      {"a\r\nb", 0, 4, "code", "", "[code]a\r\nb[/code]", 6, 4},
  };
  for (const TagCase& c : cases) {
    const EditState out = InsertTag({QString::fromLatin1(c.text), c.sel_start, c.sel_length},
                                    QString::fromLatin1(c.tag), QString::fromLatin1(c.value));
    EXPECT_EQ(out, (EditState{QString::fromLatin1(c.result), c.result_start, c.result_length})) << c.result;
  }
}

TEST(TessaryEditing, UrlAndListPrompts) {
  EditState out = InsertUrl({QStringLiteral("see site"), 4, 4}, QStringLiteral("http://x.org"));
  EXPECT_EQ(out.text, QStringLiteral("see [url=http://x.org]site[/url]"));
  // The caret lands after the link text, before the closing tag: 4 for "see ", 18 for the opening
  // tag and 4 for "site" make 26.
  EXPECT_EQ(out.sel_start, 26);
  EXPECT_EQ(out.sel_length, 0);
  // An empty address leaves text and selection as they were.
  EXPECT_EQ(InsertUrl({QStringLiteral("x"), 0, 1}, QString()), (EditState{QStringLiteral("x"), 0, 1}));

  // The first empty item ends the list, so the one after it is dropped.
  out = InsertList({QStringLiteral("ab"), 1, 0},
                   {QStringLiteral("one"), QStringLiteral("two"), QString(), QStringLiteral("ignored")});
  EXPECT_EQ(out.text, QStringLiteral("a[list]\r\n[*]one\r\n[*]two\r\n[/list]b"));
  EXPECT_EQ(out.text.mid(out.sel_start, 7), QStringLiteral("[/list]"));
  EXPECT_EQ(InsertList({QStringLiteral("ab"), 1, 0}, {}).text, QStringLiteral("ab"));
}

struct WordCase {
  const char* text;
  int caret;
  const char* result;
  int result_caret;
};

TEST(TessaryEditing, CtrlBackspaceDeletesThePreviousWord) {
  // The cut runs from the last space before the caret up to the caret. In "hello world" with the
  // caret at 8 that space is at 5, so " wo" goes and "rld" joins "hello".
  const WordCase cases[] = {
      {"hello world ", 12, "hello world", 11},  // directly after a space: only the space
      {"hello world", 11, "hello", 5},          // the word and the space before it
      {"hello", 5, "", 0},                      // no space: back to the start
      {"hello world", 8, "hellorld", 5},        // from inside a word
      {"", 0, "", 0},
  };
  for (const WordCase& c : cases) {
    const EditState out = DeletePreviousWord({QString::fromLatin1(c.text), c.caret, 0});
    EXPECT_EQ(out, (EditState{QString::fromLatin1(c.result), c.result_caret, 0})) << c.text;
  }
  // The selection is ignored.
  EXPECT_EQ(DeletePreviousWord({QStringLiteral("ab cd"), 5, 0}).text, QStringLiteral("ab"));
  // The cut ends at the selection start, 4, so " c" goes and the selected "d" stays.
  EXPECT_EQ(DeletePreviousWord({QStringLiteral("ab cd"), 4, 1}).text, QStringLiteral("abd"));
}

TEST(TessaryEditing, CopyPostReducesRunsOfLineBreaks) {
  const QString n = QStringLiteral("\r\n");
  // Two or more breaks become two. The long runs matter because a single pass turning each three
  // breaks into two would leave 6 of 9.
  const std::pair<int, int> runs[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {18, 2}};
  for (const auto& [in, out] : runs) {
    EXPECT_EQ(ReduceLineBreaks(u'a' + n.repeated(in) + u'b'), u'a' + n.repeated(out) + u'b') << in;
  }
}

TEST(TessaryEditing, InsertValues) {
  const QDateTime now(QDate(2024, 3, 5), QTime(9, 7));
  EXPECT_EQ(ExpandInsertValue(QStringLiteral("dt:dd/MM/yyyy"), now), QStringLiteral("05/03/2024"));
  EXPECT_EQ(ExpandInsertValue(QStringLiteral("dt:hh:mm"), now), QStringLiteral("09:07"));
  // The value holds a backslash and the letter n, two characters, which become one CR LF.
  EXPECT_EQ(ExpandInsertValue(QStringLiteral("one\\ntwo"), now), QStringLiteral("one\r\ntwo"));
  // The prefix is matched by case, so "Dt:" is plain text.
  EXPECT_EQ(ExpandInsertValue(QStringLiteral("Dt:x"), now), QStringLiteral("Dt:x"));
  EXPECT_EQ(SizeValue(QStringLiteral("Small")), QStringLiteral("1"));
  EXPECT_EQ(SizeValue(QStringLiteral("Large")), QStringLiteral("7"));
  EXPECT_EQ(SizeValue(QStringLiteral("Largest")), QStringLiteral("14"));
}

TEST(TessaryPostHistory, UndoRedoAcrossTwoEdits) {
  PostHistory h;
  h.Record(QStringLiteral("a"));
  h.Record(QStringLiteral("ab"));
  EXPECT_EQ(h.Undo(), QStringLiteral("a"));
  // A new history starts with the empty text as a state, so this undo succeeds with an empty
  // string, which is not the same as nullopt.
  EXPECT_EQ(h.Undo(), QString());
  EXPECT_EQ(h.Undo(), std::nullopt);  // the next older slot holds the marker
  // The failed undo did not move the position; otherwise this redo would give the empty text.
  EXPECT_EQ(h.Redo(), QStringLiteral("a"));
  EXPECT_EQ(h.Redo(), QStringLiteral("ab"));
  EXPECT_EQ(h.Redo(), std::nullopt);
}

TEST(TessaryPostHistory, AnEditAfterUndoDropsTheNewerStates) {
  PostHistory h;
  for (const char* t : {"a", "ab", "abc"}) h.Record(QString::fromLatin1(t));
  EXPECT_EQ(h.Undo(), QStringLiteral("ab"));
  EXPECT_EQ(h.Undo(), QStringLiteral("a"));
  // Recording while at "a" discards "ab" and "abc" and makes "ax" the newest state, with "a"
  // directly before it.
  h.Record(QStringLiteral("ax"));
  EXPECT_EQ(h.Position(), PostHistory::kNewest);
  EXPECT_EQ(h.Redo(), std::nullopt);
  EXPECT_EQ(h.Undo(), QStringLiteral("a"));
  EXPECT_EQ(h.Undo(), QString());
  EXPECT_EQ(h.Undo(), std::nullopt);
}

TEST(TessaryPostHistory, SuppressedChangesAreNotRecordedAndOldStatesFallOff) {
  PostHistory h;
  h.SetSuppress(true);
  h.Record(QStringLiteral("ignored"));
  h.SetSuppress(false);
  EXPECT_EQ(h.Slot(PostHistory::kNewest), QString());
  for (int i = 1; i <= 150; ++i) h.Record(QString::number(i));
  int undos = 0;
  while (h.Undo()) ++undos;
  // 100 states are kept, 51 to 150, and the newest is the current one, which leaves 99 to undo.
  EXPECT_EQ(undos, 99);
  EXPECT_EQ(h.Slot(0), QStringLiteral("51"));
}

TEST(TessaryPostHistory, KeystrokesInABigPostCostTheKeystrokesAndUndoExactly) {
  // A post of 5 million characters (as after an import), then 100
  // keystrokes spread over it.
  QString text = QStringLiteral("0123456789abcdefghij\r\n").repeated(250'000 - 1) + QStringLiteral("end");
  PostHistory h;
  h.Record(text);
  // Full copies of 101 states at some 11 MB each would take over a gigabyte, so a hash and a size
  // stand for each.
  std::vector<std::pair<size_t, qsizetype>> states;  // hash and size of each state
  states.emplace_back(qHash(text), text.size());
  for (int key = 0; key < 100; ++key) {
    const qsizetype at = (text.size() / 100) * key + key % 7;
    // As the editor reports them: one character removed or typed.
    if (key % 3 == 2) {
      text.remove(at, 1);
      // The edit gives position, removed length and inserted text, and must match the change just
      // made to text, or the rebuilt states would differ.
      h.RecordEdit({at, 1, QString()});
    } else {
      text.insert(at, QChar(u'A' + key % 26));
      h.RecordEdit({at, 0, QString(QChar(u'A' + key % 26))});
    }
    states.emplace_back(qHash(text), text.size());
  }
  // The steps hold at most the imported text once plus the keys.
  EXPECT_LE(h.StoredChars(), text.size() + 200);
  // 99 undos reach the oldest state kept; each is exact.
  int undos = 0;
  while (const auto older = h.Undo()) {
    ++undos;
    // There are 101 entries, so the first undo is compared with index 99 and the 99th with index
    // 1, the text after the first key.
    const auto& expected = states[states.size() - 1 - static_cast<size_t>(undos)];
    ASSERT_EQ(older->size(), expected.second) << undos;
    ASSERT_EQ(qHash(*older), expected.first) << undos;
  }
  EXPECT_EQ(undos, 99);
  int redos = 0;
  std::optional<QString> newest;
  while (const auto newer = h.Redo()) {
    ++redos;
    newest = newer;
  }
  EXPECT_EQ(redos, 99);
  ASSERT_TRUE(newest.has_value());
  // The redos must lead back to the text after the last key, compared here in full.
  EXPECT_EQ(*newest, text);
}

}  // namespace
}  // namespace tessary
