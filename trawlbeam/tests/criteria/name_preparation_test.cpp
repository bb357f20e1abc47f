// Name preparation: the escaping and wildcard conversions, the name test of
// the walk, and the checks a running copy of the criteria goes through
// before a search (expressions, look-in folders on a real folder tree).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

#include "walk/local_drives.h"
#include "report/message_sink.h"
#include "criteria/name_preparation.h"
#include "regex/regex_matcher.h"
#include "criteria/search_criteria.h"
#include "message_sinks.h"

namespace {

// --- conversions -----------------------------------------------------------

struct ConversionCase {
  const char* text;
  const char* expected;
};

class EscapeLiteralTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(EscapeLiteralTest, EscapesEveryMetacharacterOnce) {
  // Each character is escaped once, even next to a backslash: \. becomes \\\. and no more.
  // Escaping the dot first and the backslashes in a later pass would double the newly added
  // backslash too.
  EXPECT_EQ(EscapeLiteral(QString::fromUtf8(GetParam().text), kLiteralEscapeList).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EscapeLiteralTest,
                         testing::Values(ConversionCase{"", ""}, ConversionCase{"plain text", "plain text"},
                                         ConversionCase{"a.b", R"(a\.b)"}, ConversionCase{"(1+1)", R"(\(1\+1\))"},
                                         ConversionCase{"3.5 (x)", R"(3\.5 \(x\))"},
                                         ConversionCase{R"(c:\dir)", R"(c:\\dir)"}, ConversionCase{R"(\.)", R"(\\\.)"},
                                         ConversionCase{"^$.[()]|?+*", R"(\^\$\.\[\(\)\]\|\?\+\*)"},
                                         ConversionCase{"{a};-", "{a};-"}, ConversionCase{"café.txt", R"(café\.txt)"}));

class ConvertDosExpressionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertDosExpressionTest, BecomesAnUnanchoredExpression) {
  // Literal characters are escaped, while *, ? and ; become .*, . and |. Replacing the wildcards
  // before the escaping would break this: the dot of .* would be escaped as well, and *.txt would
  // give \.*\.txt.
  EXPECT_EQ(ConvertDosExpression(QString::fromUtf8(GetParam().text)).toStdString(), GetParam().expected);
}

// A | in the pattern is escaped, so only ; separates alternatives. No ^ or $ is put around the
// result, which is why it can match in the middle of a name.
INSTANTIATE_TEST_SUITE_P(Table, ConvertDosExpressionTest,
                         testing::Values(ConversionCase{"", ""}, ConversionCase{"report", "report"},
                                         ConversionCase{"*.txt", R"(.*\.txt)"}, ConversionCase{"a?", "a."},
                                         ConversionCase{"*.txt;*.doc", R"(.*\.txt|.*\.doc)"},
                                         ConversionCase{"*.c; *.h", R"(.*\.c| .*\.h)"},
                                         ConversionCase{"[1]", R"(\[1\])"}, ConversionCase{"a+b (2)", R"(a\+b \(2\))"},
                                         ConversionCase{"^x$|y", R"(\^x\$\|y)"}, ConversionCase{R"(a\b)", R"(a\\b)"},
                                         ConversionCase{"été?.*", R"(été.\..*)"}));

// --- the name test ---------------------------------------------------------

struct NameCase {
  const char* pattern;
  bool dos;
  bool match_case;
  bool exclude;
  const char* name;
  bool passes;
};

class NameMatchesTest : public testing::TestWithParam<NameCase> {};

// The pattern goes the way the walk takes it: converted when it is a DOS
// expression, compiled with the file-name case rule, then tested per name.
TEST_P(NameMatchesTest, KeepsOrDropsTheName) {
  const NameCase& c = GetParam();
  QString pattern = QString::fromUtf8(c.pattern);
  if (c.dos) pattern = ConvertDosExpression(pattern);
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpression(pattern, c.match_case, true));
  EXPECT_EQ(NameMatches(matcher, std::string_view(c.name), c.exclude), c.passes)
      << c.pattern << " on " << c.name << (c.exclude ? " (exclude)" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameMatchesTest,
    testing::Values(
        // Wildcards match anywhere in the name.
        NameCase{"*.txt", true, false, false, "readme.txt", true},
        NameCase{"*.txt", true, false, false, "notes.txt.old", true},
        NameCase{"*.txt", true, false, false, "readme.doc", false},
        NameCase{"*.txt", true, false, true, "readme.txt", false},
        NameCase{"*.txt", true, false, true, "notes.txt.old", false},
        NameCase{"*.txt", true, false, true, "readme.doc", true}, NameCase{"a?", true, false, false, "ab", true},
        NameCase{"a?", true, false, false, "cab", true}, NameCase{"a?", true, false, false, "ba", false},
        NameCase{"[1]", true, false, false, "x[1]y", true}, NameCase{"[1]", true, false, false, "x1y", false},
        NameCase{"report", true, false, false, "2024 report.pdf", true},
        NameCase{"*.txt;*.doc", true, false, false, "a.doc", true},
        NameCase{"*.txt;*.doc", true, false, false, "a.pdf", false},
        // A blank after ";" belongs to the next alternative.
        NameCase{"*.c; *.h", true, false, false, "x.h", false}, NameCase{"*.c; *.h", true, false, false, "x .h", true},
        // Regular expressions.
        NameCase{R"(^a.*\.txt$)", false, false, false, "a1.txt", true},
        NameCase{R"(^a.*\.txt$)", false, false, false, "ba.txt", false},
        NameCase{R"(^a.*\.txt$)", false, false, false, "a1.txt.bak", false},
        // Case rule.
        NameCase{"*.TXT", true, false, false, "README.txt", true},
        NameCase{"*.TXT", true, true, false, "README.txt", false},
        NameCase{"*.TXT", true, true, false, "README.TXT", true}, NameCase{"*É*", true, false, false, "CAFÉ.TXT", true},
        NameCase{"*É*", true, false, false, "café.txt", true}, NameCase{"*É*", true, true, false, "café.txt", false},
        // An empty pattern lets everything through, even when excluding.
        NameCase{"", true, false, false, "anything", true}, NameCase{"", true, false, true, "anything", true},
        NameCase{"", false, true, true, "", true}));

TEST(NameMatches, TakesRawFileSystemBytes) {
  RegexMatcher matcher;
  // Compiled without regard to case, so .BIN must pass for *.bin.
  ASSERT_TRUE(matcher.SetExpression(ConvertDosExpression(QStringLiteral("*.bin")), false, true));
  // A name that is not valid UTF-8 is still tested byte by byte.
  EXPECT_TRUE(NameMatches(matcher, std::string_view("data\xff\xfe.BIN"), false));
  // The near miss .bim shows that the invalid bytes do not simply let a name through.
  EXPECT_FALSE(NameMatches(matcher, std::string_view("data\xff\xfe.bim"), false));
}

// --- PrepareForSearch: conversions and expressions --------------------------

struct PrepareCase {
  const char* name;
  const char* pattern;
  bool dos;
  bool match_filename_case;
  const char* containing;
  bool containing_enabled;
  bool contents_regexp;
  bool match_contents_case;
  // Expected outcome.
  bool ok;
  // The state of the criteria after the call. PrepareForSearch rewrites them in place, and these
  // values are checked for failing rows too.
  const char* prepared_pattern;
  const char* prepared_containing;
  // Can differ from containing_enabled: an enabled but empty containing text is expected to be
  // switched off, as in EmptyContainingSwitchedOff.
  bool prepared_containing_enabled;
  const char* error;  // errorText on failure
  // Texts sent to the sink, apart from the error text. Empty by default, so only a row that
  // expects a message has to fill it.
  std::vector<std::string> messages = {};
};

class PrepareForSearchTest : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareForSearchTest, ConvertsAndValidates) {
  const PrepareCase& c = GetParam();
  TextSink sink;

  SearchCriteria criteria;
  criteria.namePattern = QString::fromUtf8(c.pattern);
  criteria.AutoConvertToDos = c.dos;
  criteria.MatchFilenameCase = c.match_filename_case;
  criteria.containingText = QString::fromUtf8(c.containing);
  criteria.containingEnabled = c.containing_enabled;
  criteria.TreatContentsAsRegExp = c.contents_regexp;
  criteria.MatchContentsCase = c.match_contents_case;

  QString error;
  EXPECT_EQ(PrepareForSearch(criteria, error, sink), c.ok);
  EXPECT_EQ(criteria.namePattern.toStdString(), c.prepared_pattern);
  EXPECT_EQ(criteria.containingText.toStdString(), c.prepared_containing);
  EXPECT_EQ(criteria.containingEnabled, c.prepared_containing_enabled);
  EXPECT_EQ(error.toStdString(), c.error);
  // An exact comparison, so a row without messages also checks that nothing was sent.
  EXPECT_EQ(sink.texts, c.messages);
}

// The range rows turn on ASCII order: a is 0x61 and Z is 0x5A, so [a-Z] runs backwards and fails
// when case is kept, but is fine once lowered to [a-z]; [Z-a] runs forwards as written. Lowering
// does not touch the criteria: namePattern stays (AB while the error shows (ab. A containing text
// that is switched off is not checked, and one taken literally is escaped first, so a** passes.
const PrepareCase kPrepareCases[] = {
    {"DefaultsPass", "", true, false, "", false, true, false, true, "", "", false, ""},
    {"DosPatternConverted", "*.txt;*.doc", true, false, "", false, true, false, true, R"(.*\.txt|.*\.doc)", "", false,
     ""},
    {"RegexPatternKept", R"(^a.*\.txt$)", false, false, "", false, true, false, true, R"(^a.*\.txt$)", "", false, ""},
    {"LiteralContainingEscaped", "", true, false, "3.5 (x)", true, false, false, true, "", R"(3\.5 \(x\))", true, ""},
    {"RegexContainingKept", "", true, false, "a.c", true, true, false, true, "", "a.c", true, ""},
    {"EmptyContainingSwitchedOff", "*.c", true, false, "", true, true, false, true, R"(.*\.c)", "", false, ""},
    {"UnbalancedNameParenthesis", "(ab", false, false, "", false, true, false, false, "(ab", "", false,
     "The expression: (ab is not valid"},
    {"NameErrorShowsTheLoweredPattern", "(AB", false, false, "", false, true, false, false, "(AB", "", false,
     "The expression: (ab is not valid"},
    // Escaping leaves no wildcard expression that fails to compile.
    {"DosMetacharactersAreEscaped", "a)*[", true, false, "", false, true, false, true, R"(a\).*\[)", "", false, ""},
    {"BadContainingExpression", "", true, false, "a**", true, true, true, false, "", "a**", true,
     "The expression: a** is not valid"},
    {"BadContainingIgnoredWhenOff", "", true, false, "a**", false, true, false, true, "", "a**", false, ""},
    {"BadContainingFineAsLiteral", "", true, false, "a**", true, false, false, true, "", R"(a\*\*)", true, ""},
    // The name pattern is checked with the case rule the walk uses.
    {"ReversedOnlyWhenCaseKept", "[a-Z]", false, true, "", false, true, false, false, "[a-Z]", "", false,
     "The expression: [a-Z] is not valid"},
    {"FineOnceLowered", "[a-Z]", false, false, "", false, true, false, true, "[a-Z]", "", false, ""},
    {"FineWhenCaseKept", "[Z-a]", false, true, "", false, true, false, true, "[Z-a]", "", false, ""},
    {"TenGroupsShowTheCompilerMessage",
     "((((((((((a))))))))))",
     false,
     false,
     "",
     false,
     true,
     false,
     false,
     "((((((((((a))))))))))",
     "",
     false,
     "The expression: ((((((((((a)))))))))) is not valid",
     {"Too many parens (). Max number allowed in expression is 10\n"}},
};

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Table, PrepareForSearchTest, testing::ValuesIn(kPrepareCases),
                         [](const testing::TestParamInfo<PrepareCase>& row) { return std::string(row.param.name); });

// The literal-escaped containing text matches exactly that text.
TEST(PrepareForSearch, LiteralContainingMatchesOnlyItself) {
  SearchCriteria criteria;
  criteria.containingText = QStringLiteral("3.5 (x)");
  criteria.containingEnabled = true;
  criteria.TreatContentsAsRegExp = false;
  QString error;
  SilentSink messages;
  // Replaces containingText with 3\.5 \(x\), and that rewritten text is what the matcher compiles
  // below.
  ASSERT_TRUE(PrepareForSearch(criteria, error, messages)) << error.toStdString();

  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpression(criteria.containingText, criteria.MatchContentsCase, true));
  int start = -1;
  int length = -1;
  EXPECT_TRUE(matcher.Find(std::string_view("version 3.5 (x) here"), &start, &length));
  // The word version and its blank take 8 characters, and 3.5 (x) takes 7.
  EXPECT_EQ(start, 8);
  EXPECT_EQ(length, 7);
  // Unescaped, the expression would match this text and the next one: the dot would take the x,
  // and the parentheses would only form a group.
  EXPECT_FALSE(matcher.Find(std::string_view("version 3x5 x here"), &start, &length));
  EXPECT_FALSE(matcher.Find(std::string_view("version 3.5 x here"), &start, &length));
}

// --- PrepareForSearch: look-in folders ----------------------------------------

class LookInValidationTest : public testing::Test {
 protected:
  // Builds docs with sub inside it, the plain file notes.txt and a link to docs. A failed ASSERT
  // here keeps the test body from running, so no test works on a half-built tree.
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    root_ = temp_.path();
    ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("docs/sub")));
    QFile file(root_ + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_TRUE(QFile::link(root_ + QStringLiteral("/docs"), root_ + QStringLiteral("/docs-link")));
  }

  // Runs PrepareForSearch over entries; "{tmp}" stands for the temporary
  // folder. Returns the error text, empty when the criteria passed.
  std::string Prepare(const std::vector<QString>& entries) {
    SearchCriteria criteria;
    // Each entry is copied because replace changes it. The entries go straight into LookInList and
    // not through SetLookIn, so a relative or empty one reaches the check as written.
    for (QString entry : entries) criteria.LookInList << entry.replace(QStringLiteral("{tmp}"), root_);
    QString error;
    SilentSink messages;
    const bool ok = PrepareForSearch(criteria, error, messages);
    // The error text must be filled exactly when the call fails; this lets the tests compare the
    // returned string alone.
    EXPECT_EQ(ok, error.isEmpty());
    // Puts the placeholder back, so that expected texts do not depend on the name of the temporary
    // folder.
    return error.replace(root_, QStringLiteral("{tmp}")).toStdString();
  }

  // Takes the wording from the function itself; MessageNamesTheEntry is where it is compared with
  // a literal.
  static std::string Invalid(const char* entry) {
    return InvalidLookInFolderMessage(QString::fromUtf8(entry)).toStdString();
  }

  QTemporaryDir temp_;
  QString root_;
};

TEST_F(LookInValidationTest, ExistingAbsoluteFoldersPass) {
  // The link passes because it leads to a folder. The empty list in the next check passes too, as
  // it has no entry to refuse.
  EXPECT_EQ(Prepare({"{tmp}/", "{tmp}/docs/", "{tmp}/docs/sub/", "{tmp}/docs-link/", "/"}), "");
  EXPECT_EQ(Prepare({}), "");
}

TEST_F(LookInValidationTest, LocalDrivesItemIsNotCheckedAsAFolder) {
  // The item is a label, not an absolute path, so without its own exception it would be refused
  // like docs/ in the next test.
  EXPECT_EQ(Prepare({LocalDrivesItem(), "{tmp}/docs/"}), "");
}

TEST_F(LookInValidationTest, FirstBadEntryIsReported) {
  struct Case {
    std::vector<QString> entries;
    const char* reported;
  };
  // The row with two bad entries expects the earlier one, {tmp}/missing/, so the order of the list
  // counts. The stale label shows that a text merely resembling the local drives item gets no
  // exception.
  const Case cases[] = {
      {{"{tmp}/notes.txt/"}, "{tmp}/notes.txt/"},  // a file
      {{"{tmp}/missing/"}, "{tmp}/missing/"},      // does not exist
      {{"docs/"}, "docs/"},                        // relative
      {{"Temp/"}, "Temp/"},
      {{"~/"}, "~/"},  // no shell expansion
      {{""}, ""},
      {{"{tmp}/docs/", "{tmp}/missing/", "{tmp}/notes.txt/"}, "{tmp}/missing/"},
      {{"Local hard drives (/nowhere)/"}, "Local hard drives (/nowhere)/"},  // a stale label
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Prepare(c.entries), Invalid(c.reported)) << c.reported;
  }
  // Relative to the current folder it would exist; it is still refused.
  const QString previous = QDir::currentPath();
  // The current folder belongs to the whole process, so it has to be put back for later tests. A
  // failing EXPECT does not leave the function, unlike ASSERT, so the restoring line is still
  // reached.
  ASSERT_TRUE(QDir::setCurrent(root_));
  EXPECT_EQ(Prepare({"docs/"}), Invalid("docs/"));
  QDir::setCurrent(previous);
}

TEST_F(LookInValidationTest, MessageNamesTheEntry) {
  // The wording starts with the entry itself. In the check after this one, the 10 characters
  // compared are the 5 of the entry and the first 5 of the text behind it.
  EXPECT_EQ(InvalidLookInFolderMessage(QStringLiteral("Temp/")).toStdString(),
            "Temp/ n'est pas un répertoire de recherche valide. Le répertoire doit être un chemin complet "
            "(ex. /home/utilisateur/Documents).");
  // A "%1" or "%s" in the entry is shown as written.
  EXPECT_EQ(InvalidLookInFolderMessage(QStringLiteral("%1%s/")).toStdString().substr(0, 10), "%1%s/ n'es");
}

// A failing preparation leaves the running copy converted; the expressions
// are checked before the folders.
TEST_F(LookInValidationTest, FailureLeavesTheCopyConverted) {
  SearchCriteria criteria;
  criteria.namePattern = QStringLiteral("*.txt");
  criteria.containingText = QStringLiteral("a+b");
  criteria.containingEnabled = true;
  criteria.TreatContentsAsRegExp = false;
  criteria.LookInList << QStringLiteral("relative/");
  QString error;
  SilentSink messages;
  EXPECT_FALSE(PrepareForSearch(criteria, error, messages));
  EXPECT_EQ(error, InvalidLookInFolderMessage(QStringLiteral("relative/")));
  // The original wildcard pattern is gone although the call failed, so a caller that still needs
  // it must hand over a copy.
  EXPECT_EQ(criteria.namePattern.toStdString(), R"(.*\.txt)");
  EXPECT_EQ(criteria.containingText.toStdString(), R"(a\+b)");

  criteria.namePattern = QStringLiteral("(");
  // Conversion has to be off, as it would escape ( into a valid expression. The relative folder is
  // still in the list, so both parts are bad now, and the error text shows which check comes
  // first.
  criteria.AutoConvertToDos = false;
  EXPECT_FALSE(PrepareForSearch(criteria, error, messages));
  EXPECT_EQ(error.toStdString(), "The expression: ( is not valid");
}

}  // namespace
