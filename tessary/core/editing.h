// The editing operations of the post, as pure functions on CR LF text and
// 0-based positions in it (line_breaks.h). The window reads its editor into
// an EditState, runs one of these, and writes the result back as one edit.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tessary {

struct EditState {
  QString text;       // CR LF line breaks
  int sel_start = 0;  // caret when sel_length is 0
  int sel_length = 0;

  bool operator==(const EditState&) const = default;
};

// Replaces the selection; the caret ends after the inserted text.
EditState ReplaceSelection(const EditState& state, const QString& insert);

// Wraps the selection in [tag] or [tag=value] ... [/tag] and selects the
// formerly selected text again inside the tags (without a selection the
// caret sits between the tags).
EditState InsertTag(const EditState& state, const QString& tag, const QString& value = {});

// The URL prompt's answer: [url=answer]selection[/url], caret just before
// "[/url]". An empty answer changes nothing.
EditState InsertUrl(const EditState& state, const QString& answer);

// The List prompt's answers (up to the first empty one): [list], one "[*]"
// line per item, [/list] on its own line, caret just before "[/list]".
// No items change nothing.
EditState InsertList(const EditState& state, const QStringList& items);

// Ctrl+Backspace: deletes back to and including the nearest space before the
// caret, or to the start of the text when there is none. The selection is
// ignored.
EditState DeletePreviousWord(const EditState& state);

// Copy Post's reduction: 6, then 5, then 4, then 3 consecutive line breaks
// each become 2, every pass over the whole text.
QString ReduceLineBreaks(const QString& crlf_text);

// The text an Insert menu entry puts in: a value beginning with "dt:" is a
// date-time pattern (QDateTime's format language) applied to now; otherwise
// every backslash-n pair becomes a line break.
QString ExpandInsertValue(const QString& value, const QDateTime& now);

// The value a list item carries: cmbFont its text, cmbColor its text in
// lower case, cmbSize 1 / 7 / 14 for Small / Large / Largest.
QString SizeValue(const QString& item);

}  // namespace tessary
