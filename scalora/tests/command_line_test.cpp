// The command line: options and values, and the leading batch switches
// followed by paths.
#include <gtest/gtest.h>

#include "command_line_parser.h"

namespace {

// Exercises the command-line parser at two levels: single arguments and cursor moves on a
// TCommandLineParser, and ParseStartupCommandLine, which takes leading switches from such a parser
// and reports what follows as paths. Reading moves the parser's cursor, so every table row that is
// scanned gets a parser of its own.
TEST(CommandLineTest, StartupSwitchesAndPaths) {
  const struct {
    const char* label;
    QStringList arguments;
    bool process;
    bool silent;
    QStringList paths;
  } cases[] = {
      {"both switches, then paths",
       {"--process", "--silent", "/in/a.jpg", "/in/sub"},
       true,
       true,
       {"/in/a.jpg", "/in/sub"}},
      {"switch after a path is a path", {"/in/a.jpg", "--process"}, false, false, {"/in/a.jpg", "--process"}},
      {"silent alone", {"--silent", "/in/a.jpg"}, false, true, {"/in/a.jpg"}},
      {"a value does not matter", {"--process=1", "a"}, true, false, {"a"}},
      {"names are case-sensitive", {"--Process", "a"}, false, false, {"--Process", "a"}},
      {"another option ends the switches",
       {"--process", "--LANG=de", "--silent"},
       true,
       false,
       {"--LANG=de", "--silent"}},
      {"a single dash is no option", {"-process"}, false, false, {"-process"}},
      {"repeated switches", {"--silent", "--silent", "--process"}, true, true, {}},
      {"nothing", {}, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TCommandLineParser parser(c.arguments);
    // Scanning stops at the first argument that is neither switch. In --process, --LANG=de,
    // --silent the second one stops it, so ProcessMode is set, SilentMode stays false and the last
    // two arguments are reported as paths.
    const TStartupCommandLine result = ParseStartupCommandLine(parser);
    EXPECT_EQ(result.ProcessMode, c.process);
    EXPECT_EQ(result.SilentMode, c.silent);
    EXPECT_EQ(result.Paths, c.paths);
  }
}

// Two leading dashes make an option, and its first equals sign ends the name: --a=b=c gives the
// name a and the value b=c. Without the dashes nothing is split, so a path may contain an equals
// sign.
TEST(CommandLineTest, OptionNameAndValue) {
  const TCommandLineParser parser({});
  const struct {
    const char* argument;
    bool option;
    const char* name;
    const char* value;
  } cases[] = {
      {"--process", true, "process", ""},
      {"--LANG=pt_BR", true, "LANG", "pt_BR"},
      {"--a=b=c", true, "a", "b=c"},
      {"--", true, "", ""},
      {"--=x", true, "", "x"},
      {"/in/a=b.jpg", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const TCommandLineParameter parameter = parser.Interpret(QString::fromUtf8(c.argument));
    EXPECT_EQ(parameter.Raw, QString::fromUtf8(c.argument));
    EXPECT_EQ(parameter.IsOption, c.option);
    EXPECT_EQ(parameter.Name, QString::fromUtf8(c.name));
    EXPECT_EQ(parameter.Value, QString::fromUtf8(c.value));
  }
}

TEST(CommandLineTest, CursorStepsBackNoFurtherThanTheStart) {
  TCommandLineParser parser({"--a", "b", "c"});
  TCommandLineParameter parameter;
  ASSERT_TRUE(parser.Next(parameter));
  ASSERT_TRUE(parser.Next(parameter));
  EXPECT_EQ(parameter.Raw, QStringLiteral("b"));
  EXPECT_EQ(parser.Remaining(), 1);
  // Two of three arguments are read, so five steps back would pass the start; the cursor stops
  // there and all three remain.
  parser.StepBack(5);
  EXPECT_EQ(parser.Remaining(), 3);
  ASSERT_TRUE(parser.Next(parameter));
  EXPECT_TRUE(parameter.Matches(QStringLiteral("a")));
  QString value;
  // This reads b, the next call c, which leaves nothing for either kind of read.
  ASSERT_TRUE(parser.NextValue(value));
  ASSERT_TRUE(parser.NextValue(value));
  EXPECT_EQ(value, QStringLiteral("c"));
  EXPECT_FALSE(parser.Next(parameter));
  EXPECT_FALSE(parser.NextValue(value));
}

TEST(CommandLineTest, ArgumentsAreUtf8) {
  const char* argv[] = {"scalora", "--process", "/in/\xC3\xA9t\xC3\xA9.jpg"};
  // The count includes the program name. FromArgv has to drop it, or it would be taken as the
  // first path and end the switches at once.
  TCommandLineParser parser = TCommandLineParser::FromArgv(3, argv);
  const TStartupCommandLine result = ParseStartupCommandLine(parser);
  EXPECT_TRUE(result.ProcessMode);
  EXPECT_EQ(result.Paths, QStringList{QStringLiteral("/in/été.jpg")});
}

}  // namespace
