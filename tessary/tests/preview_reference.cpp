// The preview renderer's passes as first written: every step rescans the
// working text from its search position and edits the string in place, which
// is quadratic on big posts but follows the rules word for word. The tests
// hold the linear renderer to it, output for output.
#include "preview_reference.h"

#include "error_report.h"
#include "preview_renderer.h"

namespace tessary::testing {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The passes are written with the 1-based positions users of the mark-up know
// ("the 5th character of the inner text"); these helpers keep that arithmetic
// in one place. Find returns 0 when `what` does not occur at or after p.
int Find(const QString& text, const QString& what, int p) {
  if (p < 1) p = 1;
  if (p > text.size() + 1) return 0;
  return static_cast<int>(text.indexOf(what, p - 1)) + 1;
}

QString Mid(const QString& text, int p, int length = -1) {
  if (p < 1) p = 1;
  return text.mid(p - 1, length);
}

void ReplaceAt(QString& text, int p, int length, const QString& with) { text.replace(p - 1, length, with); }

// Replaces the first `what` found from p; nothing when there is none.
void ReplaceFirstFrom(QString& text, const QString& what, int p, const QString& with) {
  const int at = Find(text, what, p);
  if (at > 0) ReplaceAt(text, at, static_cast<int>(what.size()), with);
}

// Reads a size value as the whole number it must be: optional blanks and sign,
// digits, nothing else, within 16 bits.
int ReadSizeValue(const QString& value) {
  const QString trimmed = value.trimmed();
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
  for (const char* tag_name : kPreviewTags) {
    const QString tag = QString::fromLatin1(tag_name);
    const QString upper = tag.toUpper();
    text.replace("[" + upper + "=", "[" + tag + "=");
    text.replace("[" + upper + "]", "[" + tag + "]");
    text.replace("[/" + upper + "]", "[/" + tag + "]");
  }
}

void StyledSpans(QString& text) {
  for (const QString& tag : {QStringLiteral("font"), QStringLiteral("size"), QStringLiteral("color")}) {
    const QString open = "[" + tag + "=";
    const QString close = "[/" + tag + "]";
    int p = 1;
    while (true) {
      const int at = Find(text, open, p);
      if (at == 0) break;
      // The closing tag is looked for after this opening tag: a stray closing
      // tag in front of it must not turn it into a span that never closes.
      if (Find(text, close, at) == 0) {
        p = at + static_cast<int>(tag.size()) + 2;
        continue;
      }
      p = at + static_cast<int>(tag.size()) + 2;
      const int bracket = Find(text, QStringLiteral("]"), p);
      const QString value = Mid(text, p, bracket - p);
      QString style;
      if (tag == u"font") {
        style = "font-family:" + value;
      } else if (tag == u"color") {
        style = "color:" + value;
      } else {
        int n = ReadSizeValue(value) + 7;
        if (n > 30) n = 30;
        style = QStringLiteral("font-size:%1pt;line-height:100%").arg(n);
      }
      ReplaceAt(text, at, bracket - at + 1, "<span style='" + style + "'>");
      ReplaceFirstFrom(text, close, p, QStringLiteral("</span>"));
    }
  }
}

void Links(QString& text) {
  for (const QString& tag : {QStringLiteral("url"), QStringLiteral("email")}) {
    const QString open = "[" + tag;
    const QString close = "[/" + tag + "]";
    // Character positions inside the inner text: "[url=" has its "=" at 5,
    // "[email=" at 7; the address or the bare link starts just after.
    const int eq = static_cast<int>(tag.size()) + 2;
    int p = 1;
    while (true) {
      const int at = Find(text, open, p);
      if (at == 0) break;
      p = at;
      const int end = Find(text, close, p);
      if (end == 0) {
        ++p;
        continue;
      }
      const QString inner = Mid(text, p, end - p);
      QString address;
      QString link_text;
      if (Mid(inner, eq, 1) == u"=") {
        const int bracket = Find(inner, QStringLiteral("]"), 1);
        if (bracket == 0) {
          // "[url=address[/url]": the opening tag never ends, so there is no
          // link to build; the text stays as typed.
          ++p;
          continue;
        }
        address = Mid(inner, eq + 1, bracket - (eq + 1));
        link_text = Mid(inner, Find(inner, QStringLiteral("]"), eq) + 1);
      } else {
        address = Mid(inner, eq + 1);
        link_text = address;
      }
      const QString link = tag == u"url" ? "<a href='" + address + "' target='_blank'>" + link_text
                                         : "<a href='mailto:" + address + "'>" + link_text;
      ReplaceAt(text, p, static_cast<int>(inner.size()), link);
      ReplaceFirstFrom(text, close, p, QStringLiteral("</a>"));
    }
  }
}

void Images(QString& text) {
  int p = 1;
  while (true) {
    const int at = Find(text, QStringLiteral("[img]"), p);
    if (at == 0) break;
    p = at;
    if (Find(text, QStringLiteral("[/img]"), p) == 0) {
      ++p;
      continue;
    }
    ReplaceAt(text, p, 4, QStringLiteral("<img src="));
    ReplaceFirstFrom(text, QStringLiteral("]"), p, QStringLiteral("'"));
    ReplaceFirstFrom(text, QStringLiteral("[/img]"), p, QStringLiteral("' border='0' alt='user posted image' />"));
  }
}

// One pass of a tag whose opening and closing tags are swapped for fixed
// pieces: the quote and code blocks and bold, italic, underline.
void PairedTag(QString& text, const QString& tag, const QString& opening, const QString& closing) {
  const QString open = "[" + tag + "]";
  const QString close = "[/" + tag + "]";
  int p = 1;
  while (true) {
    const int at = Find(text, open, p);
    if (at == 0) break;
    p = at;
    if (Find(text, close, p) == 0) {
      ++p;
      continue;
    }
    ReplaceAt(text, p, static_cast<int>(open.size()), opening);
    ReplaceFirstFrom(text, close, p, closing);
  }
}

void Lists(QString& text) {
  int p = 1;
  while (true) {
    const int at = Find(text, QStringLiteral("[list]"), p);
    if (at == 0) break;
    p = at;
    const int end = Find(text, QStringLiteral("[/list]"), p);
    if (end == 0) {
      ++p;
      continue;
    }
    const QString block = Mid(text, p, end - p);
    QString items = "<ul>" + Mid(block, Mid(block, 7, 2) == kLineBreak ? 9 : 7);
    int q = 1;
    while (true) {
      q = Find(items, QStringLiteral("[*]"), q);
      if (q == 0) break;
      ReplaceAt(items, q, 3, QStringLiteral("<li>"));
      // An item ends at the next line break; an item with none after it in
      // its list (a list typed on one line) cannot be closed.
      const int line_end = Find(items, kLineBreak, q);
      if (line_end == 0) throw TessaryError(kErrInvalidCall);
      ReplaceAt(items, line_end, 2, QStringLiteral("</li>"));
    }
    ReplaceAt(text, p, static_cast<int>(block.size()), items);
    ReplaceFirstFrom(text, QStringLiteral("[/list]"), p, QStringLiteral("</ul>"));
  }
}

}  // namespace

QString ReferenceConvertPostMarkup(const QString& post) {
  QString text = post;
  FoldUpperCaseTags(text);
  StyledSpans(text);
  Links(text);
  Images(text);
  PairedTag(text, QStringLiteral("quote"),
            QStringLiteral("<!--QuoteBegin--></div><table border='0' align='center' width='95%' cellpadding='3' "
                           "cellspacing='1'><tr><td><b>QUOTE</b> </td></tr><tr><td id='QUOTE'><!--QuoteEBegin-->"),
            QStringLiteral("<!--QuoteEnd--></td></tr></table><div class='postcolor'><!--QuoteEEnd-->"));
  PairedTag(text, QStringLiteral("code"),
            QStringLiteral("<!--c1--></div><table border='0' align='center' width='95%' cellpadding='3' "
                           "cellspacing='1'><tr><td><b>CODE</b> </td></tr><tr><td id='CODE'><!--ec1-->"),
            QStringLiteral("<!--c2--></td></tr></table><div class='postcolor'><!--ec2-->"));
  Lists(text);
  for (const QString& tag : {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u")}) {
    PairedTag(text, tag, "<" + tag + ">", "</" + tag + ">");
  }
  text.replace(kLineBreak, QStringLiteral("<br />"));
  return text;
}

}  // namespace tessary::testing
