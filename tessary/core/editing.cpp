/*
 * Each edit limits the incoming selection to the text, cuts the text around it and returns a new
 * state. The tag, URL and list insertions share ReplaceSelection, which leaves the caret behind
 * the inserted text, and then move it back by the length of what must follow it. The remaining
 * functions only compute text and know nothing of a selection.
 */
#include "editing.h"

#include <algorithm>

#include "line_breaks.h"

namespace tessary {
namespace {

// The start is limited first because the room for the length depends on it: in a text of 5
// characters, start 9 and length 3 become 5 and 0.
EditState Clamped(const EditState& state) {
  EditState s = state;
  const int size = static_cast<int>(s.text.size());
  s.sel_start = std::clamp(s.sel_start, 0, size);
  s.sel_length = std::clamp(s.sel_length, 0, size - s.sel_start);
  return s;
}

}  // namespace

EditState ReplaceSelection(const EditState& state, const QString& insert) {
  const EditState s = Clamped(state);
  EditState out;
  out.text = s.text.left(s.sel_start) + insert + s.text.mid(s.sel_start + s.sel_length);
  out.sel_start = s.sel_start + static_cast<int>(insert.size());
  out.sel_length = 0;
  return out;
}

EditState InsertTag(const EditState& state, const QString& tag, const QString& value) {
  const EditState s = Clamped(state);
  const int selected_length = s.sel_length;
  const QString selected = s.text.mid(s.sel_start, s.sel_length);
  const QString open = value.isEmpty() ? u'[' + tag + u']' : u'[' + tag + u'=' + value + u']';
  EditState out = ReplaceSelection(s, open + selected + QStringLiteral("[/") + tag + u']');
  // "[/" and "]" make the 3. With tag "b" and 4 selected characters the caret goes back 1 + 3 + 4
  // = 8, to the start of the selected text.
  out.sel_start -= static_cast<int>(tag.size()) + 3 + selected_length;
  out.sel_length = selected_length;
  return out;
}

EditState InsertUrl(const EditState& state, const QString& answer) {
  if (answer.isEmpty()) return state;
  const EditState s = Clamped(state);
  const QString selected = s.text.mid(s.sel_start, s.sel_length);
  EditState out = ReplaceSelection(s, QStringLiteral("[url=") + answer + u']' + selected + QStringLiteral("[/url]"));
  // 6 is the length of "[/url]".
  out.sel_start -= 6;
  return out;
}

EditState InsertList(const EditState& state, const QStringList& items) {
  QString collected;
  for (const QString& item : items) {
    if (item.isEmpty()) break;
    collected += kCrLf + QStringLiteral("[*]") + item;
  }
  if (collected.isEmpty()) return state;
  EditState out = ReplaceSelection(state, QStringLiteral("[list]") + collected + kCrLf + QStringLiteral("[/list]"));
  // 7 is the length of "[/list]".
  out.sel_start -= 7;
  return out;
}

EditState DeletePreviousWord(const EditState& state) {
  const EditState s = Clamped(state);
  const int caret = s.sel_start;
  // At caret 0 the search is skipped, since lastIndexOf takes -1 as the last character and would
  // find a space behind the caret.
  const int space = caret > 0 ? static_cast<int>(s.text.lastIndexOf(u' ', caret - 1)) : -1;
  const int from = space >= 0 ? space : 0;
  EditState out;
  out.text = s.text.left(from) + s.text.mid(caret);
  out.sel_start = from;
  return out;
}

QString ReduceLineBreaks(const QString& crlf_text) {
  QString text = crlf_text;
  const QString two = kCrLf.repeated(2);
  // The passes run downwards so that a later one catches what an earlier one leaves: 7 breaks
  // become 3 in the pass for 6, and 2 in the pass for 3.
  for (int run = 6; run >= 3; --run) text.replace(kCrLf.repeated(run), two);
  return text;
}

QString ExpandInsertValue(const QString& value, const QDateTime& now) {
  if (value.startsWith(QLatin1String("dt:"))) return now.toString(value.mid(3));
  QString text = value;
  return text.replace(QLatin1String("\\n"), kCrLf);
}

// The match is exact, and other items give an empty value, which InsertTag writes as a plain
// [tag].
QString SizeValue(const QString& item) {
  if (item == QLatin1String("Small")) return QStringLiteral("1");
  if (item == QLatin1String("Large")) return QStringLiteral("7");
  if (item == QLatin1String("Largest")) return QStringLiteral("14");
  return {};
}

}  // namespace tessary
