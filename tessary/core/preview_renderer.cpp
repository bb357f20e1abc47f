#include "preview_renderer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "error_report.h"
#include "text_file.h"

namespace tessary {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// A page longer than this (in UTF-16 units, 128 MB) is not built: the url
// pass copies link texts, so a post of nested bare links can grow without
// end, and no viewer shows such a page anyway.
constexpr qsizetype kMaxConvertedLength = qsizetype{64} << 20;

// The passes work on 0-based positions of their input text: each pass finds
// every occurrence of its tags once, pairs them with pointers that only move
// forward, and collects replacements that are applied in one sweep at the
// end of the pass. That gives the same page as replacing in place and
// searching again from the search position each time, in time linear in the
// text. The comments of each pass say why its pairing equals the in-place
// rule.
struct Edit {
  qsizetype length = 0;
  QString with;
};
using Edits = std::map<qsizetype, Edit>;  // by position; never overlapping

std::vector<qsizetype> FindAll(const QString& text, const QString& what, qsizetype from = 0) {
  std::vector<qsizetype> found;
  for (qsizetype at = text.indexOf(what, from); at >= 0; at = text.indexOf(what, at + what.size())) found.push_back(at);
  return found;
}

std::vector<qsizetype> FindAllChars(const QString& text, QChar what, qsizetype from = 0) {
  std::vector<qsizetype> found;
  const QChar* data = text.constData();
  for (qsizetype i = from; i < text.size(); ++i)
    if (data[i] == what) found.push_back(i);
  return found;
}

void CheckLength(qsizetype length) {
  if (length > kMaxConvertedLength) throw TessaryError(kErrOutOfMemory);
}

// The text of [from, to) with the edits inside it applied.
QString Materialize(const QString& text, const Edits& edits, qsizetype from, qsizetype to) {
  QString out;
  qsizetype at = from;
  for (auto it = edits.lower_bound(from); it != edits.end() && it->first < to; ++it) {
    out += QStringView(text).mid(at, it->first - at);
    out += it->second.with;
    at = it->first + it->second.length;
  }
  if (at < to) out += QStringView(text).mid(at, to - at);
  return out;
}

QString ApplyEdits(const QString& text, const Edits& edits) {
  qsizetype length = text.size();
  for (const auto& [at, edit] : edits) length += edit.with.size() - edit.length;
  CheckLength(length);
  QString out;
  out.reserve(length);
  out = Materialize(text, edits, 0, text.size());
  return out;
}

qsizetype IndexAtOrAfter(const std::vector<qsizetype>& sorted, qsizetype at) {
  return std::lower_bound(sorted.begin(), sorted.end(), at) - sorted.begin();
}

// Reads a size value as the whole number it must be: optional blanks and sign,
// digits, nothing else, within 16 bits.
int ReadSizeValue(QStringView value) {
  const QStringView trimmed = value.trimmed();
  qsizetype i = (!trimmed.isEmpty() && (trimmed[0] == u'-' || trimmed[0] == u'+')) ? 1 : 0;
  if (i == trimmed.size()) throw TessaryError(kErrTypeMismatch);
  for (; i < trimmed.size(); ++i) {
    if (trimmed[i] < u'0' || trimmed[i] > u'9') throw TessaryError(kErrTypeMismatch);
  }
  bool ok = false;
  const long long v = trimmed.toLongLong(&ok);
  if (!ok || v < -32768 || v > 32767) throw TessaryError(kErrOverflow);
  return static_cast<int>(v);
}

void FoldUpperCaseTags(QString& text) {
  // Same-length replacements: Qt does them in place in one sweep each.
  for (const char* tag_name : kPreviewTags) {
    const QString tag = QString::fromLatin1(tag_name);
    const QString upper = tag.toUpper();
    text.replace("[" + upper + "=", "[" + tag + "=");
    text.replace("[" + upper + "]", "[" + tag + "]");
    text.replace("[/" + upper + "]", "[/" + tag + "]");
  }
}

// Styled spans. In place, an opening tag whose closing tag exists after it
// becomes the span opening through the first "]" after its "=", and the
// first closing tag after that bracket becomes "</span>"; the search goes on
// just after the "=". The inserted pieces hold no "[" or "]", so later
// searches see the same tags as the original text minus the ones used: the
// brackets used, the closing tags replaced, and a closing tag whose own "]"
// was taken as a bracket. Brackets and closing tags are therefore used in
// increasing order, and a closing tag skipped once is never usable again.
// For font and color the value stays where it is (the replacement keeps it
// between the two pieces), so a tag inside a value is still found.
QString StyledSpanPass(const QString& text, const QString& tag) {
  const QString open = "[" + tag + "=";
  const std::vector<qsizetype> opens = FindAll(text, open);
  const std::vector<qsizetype> closes = FindAll(text, "[/" + tag + "]");
  const std::vector<qsizetype> brackets = FindAllChars(text, u']');
  std::vector<char> used_bracket(brackets.size(), 0);
  const qsizetype tag_length = tag.size();
  Edits edits;
  size_t ci = 0;
  size_t bi = 0;
  qsizetype p = 0;
  for (const qsizetype at : opens) {
    if (at < p) continue;
    // Every closing tag from index ci on is still in the text.
    if (ci >= closes.size() || closes.back() < at) break;
    p = at + tag_length + 2;
    while (bi < brackets.size() && (brackets[bi] < p || used_bracket[bi])) ++bi;
    if (bi >= brackets.size()) break;
    const qsizetype bracket = brackets[bi];
    used_bracket[bi++] = 1;
    if (tag == u"size") {
      int n = ReadSizeValue(QStringView(text).mid(p, bracket - p)) + 7;
      if (n > 30) n = 30;
      edits[at] = {bracket - at + 1, QStringLiteral("<span style='font-size:%1pt;line-height:100%'>").arg(n)};
    } else {
      edits[at] = {tag_length + 2, tag == u"font" ? QStringLiteral("<span style='font-family:")
                                                  : QStringLiteral("<span style='color:")};
      edits[bracket] = {1, QStringLiteral("'>")};
    }
    while (ci < closes.size() && closes[ci] < bracket) ++ci;
    if (ci < closes.size()) {
      const qsizetype close = closes[ci++];
      edits[close] = {tag_length + 3, QStringLiteral("</span>")};
      const qsizetype own = IndexAtOrAfter(brackets, close + tag_length + 2);
      used_bracket[static_cast<size_t>(own)] = 1;
    }
  }
  return ApplyEdits(text, edits);
}

// Links. In place, an opening "[url" (bare or with "=") and the text up to the
// first closing tag after it become the link, and that closing tag "</a>";
// the search goes on at the start of the link. With "=", the link keeps the
// address and the link text where they were: the edits are the opening, the
// first "]" and the closing tag, used in increasing order as in the span pass.
// Without "=", the link text is a copy of the address inserted before the
// "</a>": when the copied text holds no further opening tag the copy is
// inert and the same edits work. When it does, the copy must be searched too;
// then the pass writes out the text so far and starts over from the link, as
// often as that takes within a budget.
QString LinkPass(QString text, const QString& tag) {
  const QString open = "[" + tag;
  const QString close = "[/" + tag + "]";
  const qsizetype tag_length = tag.size();
  const QString link_open = tag == u"url" ? QStringLiteral("<a href='") : QStringLiteral("<a href='mailto:");
  const QString link_middle = tag == u"url" ? QStringLiteral("' target='_blank'>") : QStringLiteral("'>");
  qsizetype budget = 16 * text.size() + (qsizetype{16} << 20);
  qsizetype start = 0;
  for (;;) {
    const std::vector<qsizetype> opens = FindAll(text, open, start);
    const std::vector<qsizetype> closes = FindAll(text, close, start);
    const std::vector<qsizetype> brackets = FindAllChars(text, u']', start);
    std::vector<char> used_bracket(brackets.size(), 0);
    Edits edits;
    size_t ci = 0;
    size_t bi = 0;
    bool restart = false;
    for (const qsizetype at : opens) {
      while (ci < closes.size() && closes[ci] < at) ++ci;
      if (ci >= closes.size()) break;
      const qsizetype end = closes[ci];
      const qsizetype eq = at + tag_length + 1;
      if (eq < end && text.at(eq) == u'=') {
        while (bi < brackets.size() && (brackets[bi] < at || used_bracket[bi])) ++bi;
        if (bi >= brackets.size() || brackets[bi] >= end) continue;  // the opening tag never ends
        edits[at] = {tag_length + 2, link_open};
        edits[brackets[bi]] = {1, link_middle};
        used_bracket[bi++] = 1;
      } else {
        // The address starts one character after the tag name in the text
        // as it stands, which may be inside the piece an earlier link put
        // there.
        const qsizetype after_tag = at + tag_length + 1;
        const QString copy = Materialize(text, edits, after_tag, end).mid(1);
        if (copy.contains(open)) {
          // Write out everything up to here plus this link, and search again
          // from the link's start.
          edits.erase(edits.lower_bound(at), edits.lower_bound(end + close.size()));
          edits[at] = {end + close.size() - at, link_open + copy + link_middle + copy + QStringLiteral("</a>")};
          qsizetype moved = 0;
          for (auto it = edits.begin(); it != edits.end() && it->first < at; ++it)
            moved += it->second.with.size() - it->second.length;
          text = ApplyEdits(text, edits);
          budget -= text.size();
          if (budget < 0) throw TessaryError(kErrOutOfMemory);
          start = at + moved;
          restart = true;
          break;
        }
        const auto piece = edits.find(after_tag);
        if (after_tag >= end) {
          edits[at] = {tag_length + 1, link_open};
        } else if (piece != edits.end()) {
          piece->second.with.remove(0, 1);
          edits[at] = {tag_length + 1, link_open};
        } else {
          edits[at] = {tag_length + 2, link_open};
        }
        edits[end] = {close.size(), link_middle + copy + QStringLiteral("</a>")};
        ++ci;
        continue;
      }
      edits[end] = {close.size(), QStringLiteral("</a>")};
      const qsizetype own = IndexAtOrAfter(brackets, end + close.size() - 1);
      if (own < static_cast<qsizetype>(brackets.size())) used_bracket[static_cast<size_t>(own)] = 1;
      ++ci;
    }
    if (!restart) return ApplyEdits(text, edits);
  }
}

// Opening and closing tags swapped for fixed pieces: the image, the quote and
// code blocks, bold, italic, underline. In place, each opening tag pairs with
// the first closing tag after it that is still there; the pieces hold no "["
// so nothing else changes. Opening tags come in order, and a closing tag
// before an opening tag can serve no later one: one forward pointer pairs
// them all.
QString PairedTagPass(const QString& text, const QString& tag, const QString& opening, const QString& closing) {
  const QString open = "[" + tag + "]";
  const QString close = "[/" + tag + "]";
  const std::vector<qsizetype> opens = FindAll(text, open);
  const std::vector<qsizetype> closes = FindAll(text, close);
  Edits edits;
  size_t ci = 0;
  for (const qsizetype at : opens) {
    while (ci < closes.size() && closes[ci] < at) ++ci;
    if (ci >= closes.size()) break;
    edits[at] = {open.size(), opening};
    edits[closes[ci++]] = {close.size(), closing};
  }
  return ApplyEdits(text, edits);
}

// Lists. Opening and closing tags pair as in PairedTagPass. In place, each
// list's block (from its opening tag to its closing tag) has its items
// converted: "[*]" becomes "<li>" and the first line break after it that is
// still there "</li>". A nested list's block starts inside the block before
// it, where every "[*]" is already gone; only the part after the previous
// closing tag holds items still to convert, so every "[*]" and line break is
// looked at once.
QString ListPass(const QString& text) {
  const std::vector<qsizetype> opens = FindAll(text, QStringLiteral("[list]"));
  const std::vector<qsizetype> closes = FindAll(text, QStringLiteral("[/list]"));
  const std::vector<qsizetype> stars = FindAll(text, QStringLiteral("[*]"));
  const std::vector<qsizetype> breaks = FindAll(text, kLineBreak);
  std::vector<char> used_break(breaks.size(), 0);
  Edits edits;
  size_t ci = 0;
  size_t si = 0;
  size_t bi = 0;
  for (const qsizetype at : opens) {
    while (ci < closes.size() && closes[ci] < at) ++ci;
    if (ci >= closes.size()) break;
    const qsizetype end = closes[ci++];
    // The line break right after the opening tag goes with it, unless an
    // item before it has taken it.
    qsizetype open_length = 6;
    const qsizetype after = IndexAtOrAfter(breaks, at + 6);
    if (at + 8 <= end && after < static_cast<qsizetype>(breaks.size()) && breaks[after] == at + 6 &&
        !used_break[after]) {
      open_length = 8;
      used_break[after] = 1;
    }
    edits[at] = {open_length, QStringLiteral("<ul>")};
    while (si < stars.size() && stars[si] < at) ++si;
    for (; si < stars.size() && stars[si] < end; ++si) {
      const qsizetype star = stars[si];
      edits[star] = {3, QStringLiteral("<li>")};
      while (bi < breaks.size() && (breaks[bi] < star + 3 || used_break[bi])) ++bi;
      // An item with no line break after it in its list cannot be closed.
      if (bi >= breaks.size() || breaks[bi] + 2 > end) throw TessaryError(kErrInvalidCall);
      edits[breaks[bi]] = {2, QStringLiteral("</li>")};
      used_break[bi++] = 1;
    }
    edits[end] = {7, QStringLiteral("</ul>")};
  }
  return ApplyEdits(text, edits);
}

QString ReplaceAll(const QString& text, const QString& what, const QString& with) {
  Edits edits;
  for (const qsizetype at : FindAll(text, what)) edits[at] = {what.size(), with};
  return ApplyEdits(text, edits);
}

void CheckCancel(const std::atomic_bool* cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) throw PreviewCancelled();
}

}  // namespace

QString ConvertPostMarkup(const QString& post, const std::atomic_bool* cancel) {
  QString text = post;
  FoldUpperCaseTags(text);
  for (const QString& tag : {QStringLiteral("font"), QStringLiteral("size"), QStringLiteral("color")}) {
    CheckCancel(cancel);
    text = StyledSpanPass(text, tag);
  }
  for (const QString& tag : {QStringLiteral("url"), QStringLiteral("email")}) {
    CheckCancel(cancel);
    text = LinkPass(std::move(text), tag);
  }
  CheckCancel(cancel);
  text = PairedTagPass(text, QStringLiteral("img"), QStringLiteral("<img src='"),
                       QStringLiteral("' border='0' alt='user posted image' />"));
  CheckCancel(cancel);
  text = PairedTagPass(
      text, QStringLiteral("quote"),
      QStringLiteral("<!--QuoteBegin--></div><table border='0' align='center' width='95%' cellpadding='3' "
                     "cellspacing='1'><tr><td><b>QUOTE</b> </td></tr><tr><td id='QUOTE'><!--QuoteEBegin-->"),
      QStringLiteral("<!--QuoteEnd--></td></tr></table><div class='postcolor'><!--QuoteEEnd-->"));
  CheckCancel(cancel);
  text = PairedTagPass(text, QStringLiteral("code"),
                       QStringLiteral("<!--c1--></div><table border='0' align='center' width='95%' cellpadding='3' "
                                      "cellspacing='1'><tr><td><b>CODE</b> </td></tr><tr><td id='CODE'><!--ec1-->"),
                       QStringLiteral("<!--c2--></td></tr></table><div class='postcolor'><!--ec2-->"));
  CheckCancel(cancel);
  text = ListPass(text);
  for (const QString& tag : {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u")}) {
    CheckCancel(cancel);
    text = PairedTagPass(text, tag, "<" + tag + ">", "</" + tag + ">");
  }
  CheckCancel(cancel);
  return ReplaceAll(text, kLineBreak, QStringLiteral("<br />"));
}

QString RenderPreview(const QString& post, const QString& page_template, const std::atomic_bool* cancel) {
  if (page_template.isEmpty()) throw TessaryError(kErrInputPastEnd);
  const QString converted = ConvertPostMarkup(post, cancel);
  CheckCancel(cancel);
  return ReplaceAll(page_template, QStringLiteral("[post]"), converted);
}

QString ReadPreviewTemplate(const QString& path) { return ReadTextLines(path, kTemplateFileCap).join(kLineBreak); }

void WritePreviewPage(const QString& path, const QString& html) { WriteTextFile(path, html); }

}  // namespace tessary
