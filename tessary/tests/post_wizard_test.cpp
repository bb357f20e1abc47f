// The post wizard's logic: the two files, the derivations, the typing rules,
// Create and the auto-entry sequence with a stand-in clipboard and input box.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "post_wizard.h"

namespace {

using namespace tessary;

// The run-time error number a call throws; 0 when it returns.
template <typename Call>
int ErrorOf(Call call) {
  // Other kinds of exception are not caught, so they leave this helper and fail the test instead
  // of passing as a number.
  try {
    call();
  } catch (const TessaryError& e) {
    return e.number();
  }
  return 0;
}

// The defaults describe a plain one-line field: no expansion of www, skipped by auto entry, and
// derived from nothing. A test names just the parts that matter to it.
WizardField MakeField(const char* placeholder, const char* caption, bool multi = false, bool www = false,
                      int auto_mode = 0, int derive = 0, const char* source = "0") {
  WizardField f;
  f.placeholder = QString::fromUtf8(placeholder);
  f.caption = QString::fromUtf8(caption);
  f.multi_line = multi;
  f.www_expansion = www;
  f.auto_mode = auto_mode;
  f.derive_mode = derive;
  f.source = QString::fromUtf8(source);
  return f;
}

// ---- the field file ----

TEST(TessaryWizardFieldFile, ReadsTheSevenPartsAndSkipsCommentsAndEmptyLines) {
  // The parts are split at the bar. The second field has an eighth part, which is ignored, and its
  // booleans are in other letter cases, which are accepted. The comment and the empty line produce
  // no field, so three remain.
  const QStringList lines = {QStringLiteral("# fields"), QString(), QStringLiteral("{URL}|Address|False|True|1|0|0"),
                             QStringLiteral("{NAME}|Site name|false|FALSE|0|1|1|ignored extra"),
                             QStringLiteral("{BODY}|Text|True|False|2|0|0")};
  const std::vector<WizardField> fields = ParseWizardFields(lines);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].placeholder, QStringLiteral("{URL}"));
  EXPECT_EQ(fields[0].caption, QStringLiteral("Address"));
  EXPECT_FALSE(fields[0].multi_line);
  EXPECT_TRUE(fields[0].www_expansion);
  EXPECT_EQ(fields[0].auto_mode, 1);
  EXPECT_EQ(fields[1].caption, QStringLiteral("Site name"));
  EXPECT_EQ(fields[1].derive_mode, 1);
  EXPECT_EQ(fields[1].source, QStringLiteral("1"));
  EXPECT_TRUE(fields[2].multi_line);
  EXPECT_EQ(fields[2].auto_mode, 2);
}

struct BadLine {
  const char* label;
  const char* line;
  int number;
};

// Each bad line runs as a test of its own, so one failure does not hide the others.
class TessaryWizardFieldFileError : public ::testing::TestWithParam<BadLine> {};

TEST_P(TessaryWizardFieldFileError, StopsTheReading) {
  const BadLine& c = GetParam();
  EXPECT_EQ(ErrorOf([&] {
              // The first line is valid and the second is not. The error must come out of the
              // whole call, so a caller never receives the fields read up to the bad line.
              ParseWizardFields({QStringLiteral("{A}|A|False|False|0|0|0"), QString::fromUtf8(c.line)});
            }),
            c.number)
      << c.label;
}

// Fewer than seven parts gives 9, and a part that does not convert gives 13. A line of blanks is
// not an empty line, so it is not skipped but counted as having too few parts. "yes" is not a
// boolean here, and 1.5 is refused rather than rounded.
const BadLine kBadLines[] = {
    {"six parts", "{B}|B|False|False|0|0", 9},
    {"a line of blanks", "   ", 9},
    {"multi-line not a boolean", "{B}|B|Maybe|False|0|0|0", 13},
    {"www not a boolean", "{B}|B|False|yes|0|0|0", 13},
    {"auto mode not a number", "{B}|B|False|False|x|0|0", 13},
    {"derive mode a fraction", "{B}|B|False|False|0|1.5|0", 13},
};

INSTANTIATE_TEST_SUITE_P(Tessary, TessaryWizardFieldFileError, ::testing::ValuesIn(kBadLines));

TEST(TessaryWizardTemplateFile, KeepsEveryLineButCommentsJoinedWithCrLf) {
  // Unlike in the field file, an empty line is content here and is kept, which gives the two CRLF
  // pairs in a row. The breaks stand between lines, so none follows the last one.
  EXPECT_EQ(BuildWizardTemplate({QStringLiteral("# header"), QStringLiteral("[b]{T}[/b]"), QString(),
                                 QStringLiteral("#also skipped"), QStringLiteral("{BODY}")}),
            QStringLiteral("[b]{T}[/b]\r\n\r\n{BODY}"));
  // With no line left the template is an empty string, not an error.
  EXPECT_EQ(BuildWizardTemplate({QStringLiteral("# only a comment")}), QString());
}

TEST(TessaryWizardFiles, LoadFromRealFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tags = dir.filePath(QStringLiteral("Postwiz_Tags.txt"));
  const QString templ = dir.filePath(QStringLiteral("Postwiz_Template.txt"));
  QFile t(tags);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("# name|caption|multi|www|auto|derive|source\r\n{T}|Title|False|False|1|0|0\r\n");
  t.close();

  // Runs before the template file is created below. The field file alone is not enough, and the
  // call fails rather than going on with an empty template.
  EXPECT_EQ(ErrorOf([&] { LoadWizardFiles(tags, templ); }), kErrFileNotFound) << "the template is missing";

  QFile p(templ);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly));
  p.write("#comment\nTitle: {T}\n\nend\n");
  p.close();
  const WizardFiles files = LoadWizardFiles(tags, templ);
  ASSERT_EQ(files.fields.size(), 1u);
  // The file has LF line ends and a final newline; the result has CRLF between lines and nothing
  // after "end".
  EXPECT_EQ(files.page_template, QStringLiteral("Title: {T}\r\n\r\nend"));

  // Here the template is present and the field file is missing, so both files are shown to be
  // required.
  EXPECT_EQ(ErrorOf([&] { LoadWizardFiles(dir.filePath(QStringLiteral("gone.txt")), templ); }), kErrFileNotFound);
}

// ---- derivations ----

struct DeriveCase {
  const char* address;
  const char* name;  // nullptr: nothing derived
  const char* root;
};

class TessaryDerivation : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(TessaryDerivation, SiteNameAndRoot) {
  const DeriveCase& c = GetParam();
  // The second argument is the text the name field already holds. It is used when the host gives
  // no name, as for localhost, where "kept" comes back with a capital as "Kept".
  const auto name = DeriveSiteName(QString::fromUtf8(c.address), QStringLiteral("kept"));
  const auto root = DeriveSiteRoot(QString::fromUtf8(c.address));
  // No result at all means the target field is left alone. That differs from an empty result,
  // which is a value and would clear the field.
  if (!c.name) {
    EXPECT_FALSE(name.has_value()) << c.address;
    EXPECT_FALSE(root.has_value()) << c.address;
    return;
  }
  ASSERT_TRUE(name && root) << c.address;
  EXPECT_EQ(name->toStdString(), c.name) << c.address;
  EXPECT_EQ(root->toStdString(), c.root) << c.address;
}

const DeriveCase kDeriveCases[] = {
    {"http://www.example.com/path", "Example", "http://www.example.com"},
    {"http://www.example.co.uk/a/b.html", "Example", "http://www.example.co.uk"},
    {"http://forum.example.org/topic", "Forum", "http://forum.example.org"},
    {"http://abc.example.org/", "ABC", "http://abc.example.org"},
    {"http://www.bbc.co.uk/news", "BBC", "http://www.bbc.co.uk"},
    {"http://example.com", "Example", ""},
    {"http://localhost/x", "Kept", "http://localhost"},
    {"https://www.example.com/", nullptr, nullptr},
    {"www.example.com/", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Tessary, TessaryDerivation, ::testing::ValuesIn(kDeriveCases));

// ---- the form ----

PostWizardForm SiteForm() {
  // The last argument is the number of the source field counted from 1, so "1" means the address,
  // which the tests reach as index 0. Derive mode 1 makes the site name and mode 2 the root. In
  // auto entry the address comes from the clipboard, the text from the input box, and the two
  // derived fields are skipped.
  return PostWizardForm(
      {MakeField("{URL}", "Address", false, true, 1, 0, "0"), MakeField("{NAME}", "Site", false, false, 0, 1, "1"),
       MakeField("{ROOT}", "Root", false, false, 0, 2, "1"), MakeField("{BODY}", "Text", true, false, 2, 0, "0")},
      QStringLiteral("[url={ROOT}]{NAME}[/url]\r\n{BODY}\r\n{URL}"));
}

TEST(TessaryWizardForm, AddressFeedsSiteNameAndRoot) {
  PostWizardForm form = SiteForm();
  std::vector<ErrorInfo> faults;
  // Setting the text also runs the derivations of the fields that name this one as their source,
  // so both are filled when the call returns.
  form.SetText(0, QStringLiteral("http://www.example.com/path"), &faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(form.Text(1), QStringLiteral("Example"));
  EXPECT_EQ(form.Text(2), QStringLiteral("http://www.example.com"));
}

TEST(TessaryWizardForm, WwwExpandsAndOneLineFieldsDropLineBreaks) {
  PostWizardForm form = SiteForm();
  // Two letters are left alone; the third completes "www" and triggers the expansion, which is why
  // typing can go on after it.
  form.SetText(0, QStringLiteral("ww"), nullptr);
  EXPECT_EQ(form.Text(0), QStringLiteral("ww"));
  form.SetText(0, QStringLiteral("www"), nullptr);
  EXPECT_EQ(form.Text(0), QStringLiteral("http://www"));
  // The line break is removed and no space takes its place, giving "twolines". Field 3 is
  // multi-line and keeps the same text as it is.
  form.SetText(1, QStringLiteral("two\r\nlines"), nullptr);
  EXPECT_EQ(form.Text(1), QStringLiteral("twolines"));
  form.SetText(3, QStringLiteral("two\r\nlines"), nullptr);
  EXPECT_EQ(form.Text(3), QStringLiteral("two\r\nlines"));
}

TEST(TessaryWizardForm, AddressWithoutHttpDerivesNothing) {
  PostWizardForm form = SiteForm();
  form.SetText(1, QStringLiteral("Mine"), nullptr);
  // The address derives nothing, so the name typed by hand before it is kept instead of being
  // cleared.
  form.SetText(0, QStringLiteral("ftp://example.com/x"), nullptr);
  EXPECT_EQ(form.Text(1), QStringLiteral("Mine"));
  EXPECT_EQ(form.Text(2), QString());
}

TEST(TessaryWizardForm, SourceThatIsNotANumberFailsWhenTyping) {
  // The form accepts a source such as "first" when it is built. The conversion is tried when
  // another field's text changes, and its error goes into the list passed in, so the typing itself
  // goes on.
  PostWizardForm form({MakeField("{A}", "A"), MakeField("{B}", "B", false, false, 0, 1, "first")}, QString());
  std::vector<ErrorInfo> faults;
  form.SetText(0, QStringLiteral("http://www.example.com/"), &faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].number, 13);
  EXPECT_EQ(form.Text(1), QString());
}

TEST(TessaryWizardForm, FieldsFeedingEachOtherEnd) {
  PostWizardForm form({MakeField("{A}", "A", false, false, 0, 2, "2"), MakeField("{B}", "B", false, false, 0, 2, "1")},
                      QString());
  form.SetText(0, QStringLiteral("http://a.example/x"), nullptr);
  EXPECT_EQ(form.Text(1), QStringLiteral("http://a.example"));
  EXPECT_EQ(form.Text(0), QString()) << "the root of a root without a slash is empty";
}

TEST(TessaryWizardForm, CreateReplacesPlaceholdersInOrder) {
  // The third field has no placeholder. Its text "never" must not turn up anywhere, since there is
  // nothing in the template to replace with it.
  PostWizardForm form({MakeField("{A}", "A", true), MakeField("{B}", "B"), MakeField("", "Empty")},
                      QStringLiteral("<{A}|{B}|{A}>"));
  form.SetText(0, QStringLiteral("x{B}"), nullptr);
  form.SetText(1, QStringLiteral("y"), nullptr);
  form.SetText(2, QStringLiteral("never"), nullptr);
  // The value of A holds B's placeholder, which B's turn then replaces.
  EXPECT_EQ(form.Create(), QStringLiteral("<xy|y|xy>"));
}

// ---- auto entry ----

class StandInHost : public AutoEntryHost {
 public:
  void SetCaption(const QString& caption) override { captions.push_back(caption); }
  QString ClipboardText() override { return clipboard; }
  void ClearClipboard() override {
    clipboard.clear();
    ++clears;
  }
  QString AskInput(const QString& prompt, const QString& title) override {
    prompts.push_back(prompt + QStringLiteral(" / ") + title);
    // With no answer queued the box returns an empty string, which stands for a cancelled input.
    if (answers.empty()) return QString();
    const QString a = answers.front();
    answers.pop_front();
    return a;
  }

  QString clipboard;
  int clears = 0;
  std::vector<QString> captions;
  std::vector<QString> prompts;
  std::deque<QString> answers;
};

TEST(TessaryAutoEntrySequence, ClipboardSkipAndInputThenFinished) {
  // The three fields cover the three auto modes: 1 waits for a copy, 0 is passed over and 2 asks
  // for input. Captions count the fields that take part, hence "1/2" and "2/2" although there are
  // three.
  PostWizardForm form({MakeField("{A}", "Title", false, false, 1), MakeField("{B}", "Skipped", false, false, 0),
                       MakeField("{C}", "Body", true, false, 2)},
                      QStringLiteral("{A}/{B}/{C}"));
  StandInHost host;
  AutoEntry entry;

  // A tick handles at most one field and returns at once when there is nothing to take, so the
  // caller repeats it until a text is copied.
  EXPECT_EQ(entry.Tick(form, host, nullptr), AutoEntry::Step::Waiting) << "empty clipboard";
  host.clipboard = QStringLiteral("   ");
  EXPECT_EQ(entry.Tick(form, host, nullptr), AutoEntry::Step::Waiting) << "only spaces";
  EXPECT_EQ(host.captions.back(), QStringLiteral("Title (1/2) [Awaiting copy]"));
  EXPECT_EQ(entry.CurrentField(), 0);

  host.clipboard = QStringLiteral("  My title\t ");
  EXPECT_EQ(entry.Tick(form, host, nullptr), AutoEntry::Step::Advanced);
  // The trailing space goes, but the tab before it stops the trimming and stays in the field.
  EXPECT_EQ(form.Text(0), QStringLiteral("My title\t")) << "only spaces are trimmed";
  // The clipboard is emptied once its text is taken. Otherwise the next field that waits for a
  // copy would take the same text again.
  EXPECT_TRUE(host.clipboard.isEmpty());

  const size_t captions_before_skip = host.captions.size();
  // Passing over a field uses up a tick of its own, and the count of skipped fields is what keeps
  // the step number in later captions right.
  EXPECT_EQ(entry.Tick(form, host, nullptr), AutoEntry::Step::Advanced);
  EXPECT_EQ(host.captions.size(), captions_before_skip) << "a skipped field shows no step";
  EXPECT_EQ(entry.SkippedCount(), 1);

  host.answers = {QStringLiteral("Hello")};
  EXPECT_EQ(entry.Tick(form, host, nullptr), AutoEntry::Step::Finished);
  EXPECT_EQ(host.captions.back(), QStringLiteral("Body (2/2) [Awaiting input]"));
  ASSERT_EQ(host.prompts.size(), 1u);
  EXPECT_EQ(host.prompts[0], QStringLiteral("Body: / Input Required"));
  // The skipped field is empty, so its placeholder vanishes and leaves the two slashes side by
  // side.
  EXPECT_EQ(form.Create(), QStringLiteral("My title\t//Hello"));
  // Finishing sets the position and the skipped count back to 0, so the same object can start
  // another round.
  EXPECT_EQ(entry.CurrentField(), 0);
  EXPECT_EQ(entry.SkippedCount(), 0);
}

TEST(TessaryAutoEntrySequence, CancelledInputLeavesTheFieldAndClearsTheClipboard) {
  PostWizardForm form({MakeField("{A}", "A", false, false, 2)}, QStringLiteral("[{A}]"));
  StandInHost host;
  // Text from an earlier copy must neither end up in a field that asks for input nor stay behind
  // for a later one.
  host.clipboard = QStringLiteral("left over");
  AutoEntry entry;
  // A cancelled box counts as a finished step with an empty field; it is not asked again on the
  // next tick.
  EXPECT_EQ(entry.Tick(form, host, nullptr), AutoEntry::Step::Finished);
  EXPECT_EQ(form.Create(), QStringLiteral("[]"));
  EXPECT_TRUE(host.clipboard.isEmpty());
}

TEST(TessaryAutoEntrySequence, CopiedAddressDerivesItsFields) {
  PostWizardForm form = SiteForm();
  StandInHost host;
  host.answers = {QStringLiteral("Text")};
  AutoEntry entry;
  host.clipboard = QStringLiteral("http://www.example.com/page");
  AutoEntry::Step step = AutoEntry::Step::Waiting;
  // The limit keeps a sequence that never finishes from hanging the test. Four ticks are enough
  // here: the address, the two skipped fields and the text.
  for (int tick = 0; tick < 10 && step != AutoEntry::Step::Finished; ++tick) step = entry.Tick(form, host, nullptr);
  ASSERT_EQ(step, AutoEntry::Step::Finished);
  // The name and the root were skipped by the sequence, yet they are filled, because taking the
  // address from the clipboard ran the derivations just as typing does.
  EXPECT_EQ(form.Create(),
            QStringLiteral("[url=http://www.example.com]Example[/url]\r\nText\r\nhttp://www.example.com/page"));
}

}  // namespace
