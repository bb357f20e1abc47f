// The preview renderer: turns the bracket mark-up of a post into the HTML page
// shown by "Preview Post".
//
// The conversion is a fixed sequence of plain substring replacements over a
// copy of the post, one pass per tag, exactly as users have learnt to expect
// from it: no tree is built, nothing is escaped (the user previews their own
// post, so an HTML element typed in the post is rendered), and a tag the
// renderer does not know stays in the text. Positions in the passes are
// 1-based and line breaks are CR LF, as everywhere in the core; a post taken
// from the editor must be converted to CR LF first.
//
// The function is pure: the template text comes in, the page (or the run-time
// error that stops the rendering) goes out. Reading the template file and
// writing "preview.html" are separate so the window code decides where.
#pragma once

#include <QString>
#include <QStringList>

namespace tessary {

struct PreviewFault {
  int number = 0;  // run-time error number in the manner of the error report
  QString description;
};

struct PreviewPage {
  bool ok = false;
  QString html;  // the page, CR LF line breaks, when ok
  PreviewFault fault;
};

// The tags the renderer knows, in the order of the passes that fold them.
inline constexpr const char* kPreviewTags[] = {"font", "size", "color", "url",   "email", "img",
                                                "quote", "code", "list", "b", "i", "u"};

// Converts the mark-up of `post` (CR LF) and puts it into every "[post]" of
// `page_template`. An empty template is an error, as is a size value that is
// not a whole 16-bit number and a list item marker with no line break after it.
PreviewPage RenderPreview(const QString& post, const QString& page_template);

// Converts only the mark-up of `post` (no template); the failures are those of
// RenderPreview apart from the template.
PreviewPage ConvertPostMarkup(const QString& post);

// Reads a configuration text file as its lines: UTF-8 when valid and
// Windows-1252 otherwise, a line ending at CR LF, LF or CR, no empty line made
// of the final line break. A missing or unreadable file gives false with
// error 53 "File not found".
bool ReadConfigLines(const QString& path, QStringList* lines, PreviewFault* fault);

// Reads a template file the way the preview does: line by
// line (CR LF, LF or CR), UTF-8 when valid and Windows-1252 otherwise, the
// lines joined with CR LF and no line break after the last one.
// A missing or unreadable file gives error 53 "File not found" and ok false.
struct TemplateText {
  bool ok = false;
  QString text;
  PreviewFault fault;
};
TemplateText ReadPreviewTemplate(const QString& path);

// Writes the page to `path`, replacing the file, as UTF-8 with LF line breaks
// and one line break after the page. Written beside and renamed over the old
// file, so a failed write never leaves half a page.
bool WritePreviewPage(const QString& path, const QString& html, PreviewFault* fault);

}  // namespace tessary
