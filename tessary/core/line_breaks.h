// The one line-break model of the program. Every text algorithm in this
// library (tag insertion, the history, Copy Post's reduction, the preview and
// the wizard) works on text whose line breaks are CR LF and counts positions
// in that text, because their caret offsets and "n characters" rules were
// written for it. The editor widget holds LF-only text; these helpers are the
// single place where the two meet, and the window converts at its boundary.
// Files are written with LF and read with CR LF, LF or CR (text_file.h); the
// clipboard receives the platform's line ends.
#pragma once

#include <QString>

namespace tessary {

inline constexpr char16_t kCr = u'\r';
inline constexpr char16_t kLf = u'\n';
inline const QString kCrLf = QStringLiteral("\r\n");

// Any of CR LF, lone LF, lone CR (and the editor's paragraph separator
// U+2029) becomes CR LF.
QString ToCrLf(const QString& text);

// CR LF and lone CR become LF: the form the editor widget holds.
QString ToEditorText(const QString& crlf_text);

// Line ends of the platform, for the clipboard (LF here).
QString ToPlatformLineEnds(const QString& crlf_text);

// Maps a 0-based position in CR LF text to the matching position in the
// editor's LF text. A position between CR and LF maps to the line break.
int CrLfPosToEditor(const QString& crlf_text, int pos);

// Maps a 0-based position in the editor's LF text to CR LF text.
int EditorPosToCrLf(const QString& editor_text, int pos);

}  // namespace tessary
