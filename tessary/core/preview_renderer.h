// The preview renderer: turns the bracket mark-up of a post into the HTML page
// shown by "Preview Post".
//
// The conversion is a fixed sequence of plain substring replacements over a
// copy of the post, one pass per tag, exactly as users have learnt to expect
// from it: no tree is built, nothing is escaped (the user previews their own
// post, so an HTML element typed in the post is rendered), and a tag the
// renderer does not know stays in the text. Positions in the passes are
// 1-based and line breaks are CR LF (line_breaks.h); a post taken from the
// editor is converted to CR LF first.
//
// The rendering is a pure function: post and template text in, page out, or a
// TessaryError that stops the rendering (the caller reports it under
// "Main.Preview"). Reading the template and writing "preview.html" are
// separate so the window code decides where. Each pass takes time linear in
// its text, so a post of many megabytes renders in about a second; it may run
// on a worker thread and be cancelled between passes.
#pragma once

#include <QString>

#include <atomic>
#include <exception>

namespace tessary {

// The tags the renderer knows, in the order their upper-case forms are folded.
inline constexpr const char* kPreviewTags[] = {"font",  "size", "color", "url", "email", "img",
                                               "quote", "code", "list",  "b",   "i",     "u"};

// Thrown when the rendering was cancelled through its flag.
struct PreviewCancelled : std::exception {
  const char* what() const noexcept override { return "preview cancelled"; }
};

// Converts the mark-up of `post` (CR LF). Throws TessaryError 13 or 6 for a
// size value that is not a whole 16-bit number, 5 for a list item marker
// with no line break after it in its list, and 7 (Out of memory) when the
// page would pass 64 Mi characters (nested bare links copy their text, so
// the page of a few kilobytes can grow without end). Setting `cancel` stops
// it with PreviewCancelled.
QString ConvertPostMarkup(const QString& post, const std::atomic_bool* cancel = nullptr);

// ConvertPostMarkup put into every "[post]" of the template. An empty
// template is error 62.
QString RenderPreview(const QString& post, const QString& page_template, const std::atomic_bool* cancel = nullptr);

// The template file's lines joined with CR LF, no break after the last line.
// Throws TessaryError 53 when it is missing.
QString ReadPreviewTemplate(const QString& path);

// Writes the page (CR LF in) followed by one line break: UTF-8, LF line ends,
// the old page replaced whole or not at all. Throws TessaryError on failure.
void WritePreviewPage(const QString& path, const QString& html);

}  // namespace tessary
