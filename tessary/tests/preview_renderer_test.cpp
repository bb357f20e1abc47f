// The preview renderer: mark-up conversion cases, its failures, the template
// and the written page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "error_report.h"
#include "preview_renderer.h"

namespace {

using namespace tessary;

// The run-time error number a call throws; 0 when it returns.
template <typename Call>
int RenderErrorOf(Call call) {
  try {
    // Only TessaryError becomes a number; an exception of another type passes through to the test
    // framework and fails the test there.
    call();
  } catch (const TessaryError& e) {
    return e.number();
  }
  return 0;
}

// The opening half closes the surrounding div before its table, and kQuoteClose opens a new div of
// class postcolor after it. The page's divs stay balanced only when both halves are written
// together.
const char kQuoteOpen[] =
    "<!--QuoteBegin--></div><table border='0' align='center' width='95%' cellpadding='3' cellspacing='1'><tr><td>"
    "<b>QUOTE</b> </td></tr><tr><td id='QUOTE'><!--QuoteEBegin-->";
const char kQuoteClose[] = "<!--QuoteEnd--></td></tr></table><div class='postcolor'><!--QuoteEEnd-->";
// Same table as the quote block; the caption, the cell id and the marker comments differ.
const char kCodeOpen[] =
    "<!--c1--></div><table border='0' align='center' width='95%' cellpadding='3' cellspacing='1'><tr><td>"
    "<b>CODE</b> </td></tr><tr><td id='CODE'><!--ec1-->";
const char kCodeClose[] = "<!--c2--></td></tr></table><div class='postcolor'><!--ec2-->";

// expected is a std::string because the quote and code rows join the constants above with the text
// between them. Those constants are plain character arrays, so they are ready before the table is
// filled at start-up.
struct MarkupCase {
  const char* label;
  const char* post;
  std::string expected;
};

class TessaryPreviewMarkupConversion : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(TessaryPreviewMarkupConversion, GivesThePage) {
  const MarkupCase& c = GetParam();
  QString html;
  // A throw ends the case here, so the html it left empty is not compared as well.
  ASSERT_EQ(RenderErrorOf([&] { html = ConvertPostMarkup(QString::fromUtf8(c.post)); }), 0) << c.label;
  EXPECT_EQ(html.toStdString(), c.expected) << c.label;
}

// The size rows fit 7 plus the value: 1 gives 8, 7 gives 14, -20 gives -13, and 40 would give 47
// but stops at 30. Tag names fold when wholly upper case, so [COLOR=red] converts and [Color=red]
// does not. An opening tag with no closing tag after it stays as text, yet the line break behind
// an unclosed [list] still becomes a br. In a closed list the breaks are used up as item ends and
// leave no br.
const MarkupCase kMarkupCases[] = {
    {"upper-case tags fold", "[B]bold[/B] [I]it[/I]", "<b>bold</b> <i>it</i>"},
    {"mixed-case tags stay text", "[Url]x[/Url] [Color=red]y[/Color]", "[Url]x[/Url] [Color=red]y[/Color]"},
    {"an upper-case closing tag folds on its own", "[b]y[/B]", "<b>y</b>"},
    {"upper-case opening with value folds", "[COLOR=red]x[/COLOR]", "<span style='color:red'>x</span>"},
    {"colour span", "[color=red]hot[/color]", "<span style='color:red'>hot</span>"},
    {"font span", "[font=Arial]f[/font]", "<span style='font-family:Arial'>f</span>"},
    {"size 1 gives 8 pt", "[size=1]s[/size]", "<span style='font-size:8pt;line-height:100%'>s</span>"},
    {"size 7 gives 14 pt", "[size=7]s[/size]", "<span style='font-size:14pt;line-height:100%'>s</span>"},
    {"size 40 is capped at 30 pt", "[size=40]s[/size]", "<span style='font-size:30pt;line-height:100%'>s</span>"},
    {"size -20 gives -13 pt", "[size=-20]s[/size]", "<span style='font-size:-13pt;line-height:100%'>s</span>"},
    {"nested colours pair with the first closing tag", "[color=red]a[color=blue]b[/color]c[/color]",
     "<span style='color:red'>a<span style='color:blue'>b</span>c</span>"},
    {"opening tag without closing tag stays", "[color=red]open", "[color=red]open"},
    {"stray closing tag before an opening tag does not pair", "[/color] [color=red]x", "[/color] [color=red]x"},
    {"url without equals", "[url]http://a.example/x[/url]",
     "<a href='http://a.example/x' target='_blank'>http://a.example/x</a>"},
    {"url with equals", "[url=http://a.example]the site[/url]",
     "<a href='http://a.example' target='_blank'>the site</a>"},
    {"url whose opening tag never ends stays", "[url=http://a[/url]", "[url=http://a[/url]"},
    {"email without target", "[email]me@a.example[/email]", "<a href='mailto:me@a.example'>me@a.example</a>"},
    {"email with equals", "[email=me@a.example]write[/email]", "<a href='mailto:me@a.example'>write</a>"},
    {"image", "[img]http://a.example/p.png[/img]",
     "<img src='http://a.example/p.png' border='0' alt='user posted image' />"},
    {"image without closing tag stays", "[img]p.png", "[img]p.png"},
    {"quote block", "[quote]said[/quote]", std::string(kQuoteOpen) + "said" + kQuoteClose},
    {"code block keeps its line breaks", "[code]a\r\nb[/code]", std::string(kCodeOpen) + "a<br />b" + kCodeClose},
    {"list from the List button", "[list]\r\n[*]one\r\n[*]two\r\n[/list]", "<ul><li>one</li><li>two</li></ul>"},
    {"list without a break after the opening tag", "[list][*]one\r\n[/list]", "<ul><li>one</li></ul>"},
    {"list without closing tag stays", "[list]\r\n[*]a", "[list]<br />[*]a"},
    {"bold, italic, underline", "[b]1[/b][i]2[/i][u]3[/u]", "<b>1</b><i>2</i><u>3</u>"},
    {"opening tag after its closing tag stays", "[/b][b]x", "[/b][b]x"},
    {"line breaks", "a\r\nb\r\n\r\nc", "a<br />b<br /><br />c"},
    {"HTML characters pass through", "a < b & c <i>x</i>", "a < b & c <i>x</i>"},
    {"unknown tags stay", "[spoiler]x[/spoiler]", "[spoiler]x[/spoiler]"},
    {"tags inside a link text", "[url=http://a][b]x[/b][/url]", "<a href='http://a' target='_blank'><b>x</b></a>"},
};

// Each row runs as a test of its own, numbered by its place in the table, so the label in the
// failure message is what identifies it.
INSTANTIATE_TEST_SUITE_P(Tessary, TessaryPreviewMarkupConversion, ::testing::ValuesIn(kMarkupCases));

struct FailureCase {
  const char* label;
  const char* post;
  int number;
};

class TessaryPreviewMarkupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TessaryPreviewMarkupFailure, StopsWithTheError) {
  const FailureCase& c = GetParam();
  // The template is just the token and not empty, so the error comes from converting the post and
  // not from the template.
  EXPECT_EQ(RenderErrorOf([&] { RenderPreview(QString::fromUtf8(c.post), QStringLiteral("[post]")); }), c.number)
      << c.label;
}

// A size must read as a whole number, else 13. 40000 does read as one but exceeds 32767, so it
// gives 6; the 30 pt cap does not rescue it. A closed list needs a line break after each item: in
// the last row "a" has one and "b" runs straight into [/list], which gives 5.
const FailureCase kFailureCases[] = {
    {"size that is not a number", "[size=big]x[/size]", 13},
    {"size with a fraction", "[size=1.5]x[/size]", 13},
    {"empty size", "[size=]x[/size]", 13},
    {"size beyond 16 bits", "[size=40000]x[/size]", 6},
    {"list typed on one line", "[list][*]a[*]b[/list]", 5},
    {"last item without a break", "[list]\r\n[*]a\r\n[*]b[/list]", 5},
};

INSTANTIATE_TEST_SUITE_P(Tessary, TessaryPreviewMarkupFailure, ::testing::ValuesIn(kFailureCases));

TEST(TessaryPreviewTemplate, EveryPostTokenIsReplaced) {
  // The CR LF between the two paragraphs belongs to the template and stays as it is; line breaks
  // turn into br in the post alone.
  EXPECT_EQ(RenderPreview(QStringLiteral("[b]hi[/b]"), QStringLiteral("<p>[post]</p>\r\n<div>[post]</div>")),
            QStringLiteral("<p><b>hi</b></p>\r\n<div><b>hi</b></div>"));
}

TEST(TessaryPreviewTemplate, PostTextIsNotRescannedForTheToken) {
  // Replacing again inside the inserted text would find the token once more and give "say say
  // [post]" or never end.
  EXPECT_EQ(RenderPreview(QStringLiteral("say [post]"), QStringLiteral("[post]")), QStringLiteral("say [post]"));
}

TEST(TessaryPreviewTemplate, EmptyTemplateIsAnError) {
  // The error does not depend on the post, which has text here.
  EXPECT_EQ(RenderErrorOf([] { RenderPreview(QStringLiteral("hello"), QString()); }), kErrInputPastEnd);
}

TEST(TessaryPreviewTemplate, FileIsReadAsLinesJoinedWithCrLf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("Preview_Template.txt"));
  QFile file(path);
  // Opened without the Text flag, so the mixed line ends reach the disk as written on every
  // platform.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // LF, CR LF and CR line ends, a Windows-1252 e acute, a final break.
  file.write("<html>\n<body>\r\n[post]\r</body> \xe9\n");
  // Closing flushes the bytes before the reader opens the same path.
  file.close();
  // The final break ends the last line and adds no empty one, so the result has no trailing CR LF.
  // A lone E9 byte is not valid UTF-8 and is read as Windows-1252, giving the two-byte e acute
  // expected here.
  EXPECT_EQ(ReadPreviewTemplate(path), QString::fromUtf8("<html>\r\n<body>\r\n[post]\r\n</body> \xc3\xa9"));
}

TEST(TessaryPreviewTemplate, MissingFileIsFileNotFound) {
  QTemporaryDir dir;
  EXPECT_EQ(RenderErrorOf([&] { ReadPreviewTemplate(dir.filePath(QStringLiteral("none.txt"))); }), kErrFileNotFound);
}

TEST(TessaryPreviewTemplate, EmptyFileRendersNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Preview_Template.txt"));
  QFile file(path);
  // Opening for writing is enough to create the file with zero bytes.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // Reading and rendering share one call, so the test holds whichever of the two raises the error.
  EXPECT_EQ(RenderErrorOf([&] { RenderPreview(QStringLiteral("hello"), ReadPreviewTemplate(path)); }),
            kErrInputPastEnd);
}

TEST(TessaryPreviewPageFile, IsUtf8WithLfAndOneFinalBreak) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("preview.html"));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // These 52 bytes outlast the new page's 22, so a write that did not truncate would leave a tail
  // behind.
  old.write("an older, longer page that must be replaced entirely");
  old.close();
  WritePreviewPage(path, QString::fromUtf8("<p>caf\xc3\xa9</p>\r\n<p>x</p>"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Read in binary mode, so a CR left in the page would show up. The input has no final break; the
  // last LF is added by the writer.
  EXPECT_EQ(file.readAll(), QByteArray("<p>caf\xc3\xa9</p>\n<p>x</p>\n"));
}

TEST(TessaryPreviewPageFile, UnwritableFolderIsAnError) {
  // Any error number will do; the test asks only that the failure is reported and not swallowed.
  EXPECT_NE(
      RenderErrorOf([] { WritePreviewPage(QStringLiteral("/nonexistent-folder/preview.html"), QStringLiteral("x")); }),
      0);
}

}  // namespace
