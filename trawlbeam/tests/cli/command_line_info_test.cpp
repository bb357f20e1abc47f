// The command-line parser: flag order, y/n suffixes, switches taken once,
// value-taking flags, "-" and "/" prefixes and the three messages.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "cli/command_line_help.h"
#include "cli/command_line_info.h"
#include "report/message_sink.h"
#include "message_sinks.h"

namespace {

// A compact picture of everything the parser set, in a fixed order, so a
// table row can state the expected record in one string.
std::string Describe(const CSearchCommandLineInfo& info) {
  // The list keeps only what was set, so a parser that set nothing yields the empty string that
  // rows such as Empty expect.
  QStringList parts;
  // The file name counts only together with the FileOpen command, so a row showing "open=" checks
  // both fields at once.
  if (info.shell_command == CSearchCommandLineInfo::ShellCommand::FileOpen) parts << "open=" + info.file_to_open;
  // Printing depends on the given flag and not on the text: -c with an empty value shows as "c=",
  // while a missing -c shows nothing.
  const auto value = [&](const char* name, bool given, const QString& text) {
    if (given) parts << QString::fromLatin1(name) + "=" + text;
  };
  // Keeps three states apart: no switch prints nothing, -sn prints "s=0" and -s prints "s=1".
  const auto option = [&](const char* name, bool given, bool on) {
    if (given) parts << QString::fromLatin1(name) + "=" + (on ? "1" : "0");
  };
  value("d", info.look_in_given, info.look_in);
  value("f", info.file_name_given, info.file_name);
  value("c", info.containing_given, info.containing);
  value("o", info.destination_given, info.destination);
  option("s", info.subfolders_given, info.subfolders);
  option("fm", info.match_filename_case_given, info.match_filename_case);
  option("cm", info.match_contents_case_given, info.match_contents_case);
  option("fd", info.auto_convert_to_dos_given, info.auto_convert_to_dos);
  option("cr", info.treat_contents_as_regexp_given, info.treat_contents_as_regexp);
  option("fx", info.exclude_filename_given, info.exclude_filename);
  // These three have no given flag, so only true is visible: -pan prints the same as no argument
  // at all.
  if (info.always_apply) parts << "pa";
  if (info.override_loaded) parts << "po";
  if (info.help) parts << "h";
  // Parts follow the order of the code above, not that of the arguments, and blanks inside a value
  // are not quoted, as in "c=foo bar o=/tmp/out.txt".
  return parts.join(' ').toStdString();
}

// Takes the flag without its first dash but with any suffix: "sn" for -sn, "-platform" for
// --platform and "" for a lone dash.
std::string NotValid(const char* flag) { return std::string("Command line flag '-") + flag + "' is not valid"; }
// Takes the parameter exactly as given, so a leading slash stays, as in "/x".
std::string Unexpected(const char* param) { return std::string("Unexpected command line parameter: ") + param; }
std::string Missing(const char* flag) {
  return std::string("Expecting a value for command line flag '-") + flag + "' but none provided";
}

struct ParseCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only characters
  // GoogleTest accepts there.
  const char* name;
  std::vector<const char*> args;
  std::string expected;  // Describe() of the parsed record
  // Compared as a whole, in order: an empty list means that the parser must stay silent.
  std::vector<std::string> messages;
};

class CommandLineParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParseTest, ParsesAndReports) {
  const ParseCase& c = GetParam();
  TextSink sink;
  QStringList args;
  // The list starts at the first real argument, without a program name, because being first
  // decides whether a plain parameter is the file to open.
  for (const char* arg : c.args) args << QString::fromUtf8(arg);

  CSearchCommandLineInfo info;
  info.Parse(args, sink);

  EXPECT_EQ(Describe(info), c.expected);
  EXPECT_EQ(sink.texts, c.messages);
}

// To trace one row, take -d -s /tmp/x: -d waits for a value, -s ends that wait with a Missing
// message and is still set, and /tmp/x, neither first nor awaited, is reported as unexpected.
const ParseCase kParseCases[] = {
    {"Empty", {}, "", {}},
    {"FirstPlainParameterIsTheFileToOpen", {"saved.srf"}, "open=saved.srf", {}},
    {"AbsolutePathIsAFileNotAFlag", {"/home/u/saved.srf", "-s"}, "open=/home/u/saved.srf s=1", {}},
    {"FileNotFirstIsUnexpected", {"-s", "file.srf"}, "s=1", {Unexpected("file.srf")}},
    {"SecondPlainParameterIsUnexpected", {"a.srf", "b.srf"}, "open=a.srf", {Unexpected("b.srf")}},

    // Value-taking flags.
    {"AllValues",
     {"-d", "/srv/data", "-f", "*.txt", "-c", "foo bar", "-o", "/tmp/out.txt"},
     "d=/srv/data f=*.txt c=foo bar o=/tmp/out.txt",
     {}},
    {"LaterValueReplacesEarlier", {"-d", "/a", "-d", "/b"}, "d=/b", {}},
    {"ValueFlagLastIsMissingItsValue", {"-s", "-d"}, "s=1", {Missing("d")}},
    {"FlagBeforeValueDropsTheWait", {"-d", "-s", "/tmp/x"}, "s=1", {Missing("d"), Unexpected("/tmp/x")}},
    {"NSuffixWaitsForNothing", {"-dn"}, "", {}},
    {"NSuffixTakesNoValue", {"-s", "-dn", "/tmp/x"}, "s=1", {Unexpected("/tmp/x")}},
    {"YSuffixWaitsLikeTheBareFlag", {"-dy", "/tmp/x"}, "d=/tmp/x", {}},
    {"NSuffixKeepsAnEarlierValue", {"-c", "foo", "-cn"}, "c=foo", {}},
    {"ValueMayBeEmpty", {"-c", ""}, "c=", {}},
    {"DestinationWithoutValue", {"-o", "-h"}, "h", {Missing("o")}},
    {"DashValueIsAFlag", {"-c", "-foo"}, "", {Missing("c"), NotValid("foo")}},

    // Switches.
    {"BareSwitchesAreTrue", {"-s", "-fm", "-cm", "-fd", "-cr", "-fx"}, "s=1 fm=1 cm=1 fd=1 cr=1 fx=1", {}},
    {"YAndNSuffixes", {"-sn", "-fmy", "-cmn", "-fdn", "-cry", "-fxn"}, "s=0 fm=1 cm=0 fd=0 cr=1 fx=0", {}},
    {"SwitchTakenOnlyOnce", {"-s", "-sn"}, "s=1", {NotValid("sn")}},
    {"EverySwitchTakenOnlyOnce",
     {"-fm", "-fm", "-cmn", "-cm", "-fd", "-fdy", "-cr", "-crn", "-fx", "-fx"},
     "fm=1 cm=0 fd=1 cr=1 fx=1",
     {NotValid("fm"), NotValid("cm"), NotValid("fdy"), NotValid("crn"), NotValid("fx")}},
    {"CmIsTheContentsCaseSwitch", {"-cm"}, "cm=1", {}},
    {"COnlyTakesYOrN", {"-cx"}, "", {NotValid("cx")}},
    {"PaAndPoMayRepeat", {"-pa", "-pa", "-po", "-pon", "-po"}, "pa po", {}},
    {"PaN", {"-pan"}, "", {}},
    {"Help", {"-h"}, "h", {}},
    {"HelpQuestionMark", {"-?"}, "h", {}},
    {"HelpMayRepeat", {"-h", "-?"}, "h", {}},
    {"HelpOff", {"-h", "-hn"}, "", {}},

    // Names are exact and case-sensitive.
    {"UnknownFlag", {"-x"}, "", {NotValid("x")}},
    {"UpperCaseIsUnknown", {"-S", "-D"}, "", {NotValid("S"), NotValid("D")}},
    {"TwoSuffixLettersAreUnknown", {"-syy", "-dyn"}, "", {NotValid("syy"), NotValid("dyn")}},
    {"LoneDash", {"-"}, "", {NotValid("")}},
    {"QtStyleOptionIsUnknown", {"--platform"}, "", {NotValid("-platform")}},
    {"ErrorsDoNotStopParsing", {"-x", "-f", "*.c", "stray", "-s"}, "f=*.c s=1", {NotValid("x"), Unexpected("stray")}},

    // "/" starts a flag only for a known flag name; it is reported with "-".
    {"SlashFlags", {"/d", "/home/x", "/fmn", "/?"}, "d=/home/x fm=0 h", {}},
    {"SlashFlagReportedWithDash", {"/s", "/sn"}, "s=1", {NotValid("sn")}},
    {"SlashUnknownNameIsAPath", {"-s", "/x"}, "s=1", {Unexpected("/x")}},
    {"SlashFlagFirstIsNotAFile", {"/s"}, "s=1", {}},
    {"SlashValueForAFlag", {"-f", "/srv/a b/*.log"}, "f=/srv/a b/*.log", {}},
};

// Naming each test after its row keeps the names stable when rows are inserted; the default would
// be the row's index.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineParseTest, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.name); });

// The start-up code may feed parameters one at a time; the last one must
// still close a pending wait.
TEST(CommandLineParseParam, LastParameterReportsTheWaitingFlag) {
  TextSink sink;
  CSearchCommandLineInfo info;
  info.ParseParam(QStringLiteral("f"), true, false, sink);
  // This one call yields two messages: the new flag ends the wait of "f", and being the last
  // parameter it can't get a value itself.
  info.ParseParam(QStringLiteral("o"), true, true, sink);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{Missing("f"), Missing("o")}));
  // A flag that never got its value must not count as given, or it would look like one given an
  // empty value.
  EXPECT_FALSE(info.file_name_given);
  EXPECT_FALSE(info.destination_given);
}

TEST(CommandLineHelp, TextsDecodeAsUtf8) {
  const QStringList lines = command_line_help::Lines();
  // Stops the test on a wrong count, since first() and last() below need a list that isn't empty.
  ASSERT_EQ(lines.size(), 18);
  EXPECT_EQ(lines.first(), QString::fromUtf8("Trawlbeam.exe [rencherche enregistrée] | -o [destination]"));
  // Read as Latin-1, the two UTF-8 bytes of this letter would become two other characters and the
  // search would fail.
  EXPECT_TRUE(lines.last().contains(QChar(0x00E9)));                     // "désactive"
  EXPECT_EQ(QString::fromUtf8(command_line_help::kCaption).size(), 31);  // "è" is one character
  // The line feed is part of the comparison, so the plain text must break right after the first
  // line.
  EXPECT_TRUE(command_line_help::PlainText().startsWith(lines.first() + u'\n'));
}

}  // namespace
