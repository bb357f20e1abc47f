/*
 * Checks the text side of the command line, where no platform is needed. Arguments are joined into
 * one string by RawCommandLine, Tokenize splits that string at spaces and lowers its case, and
 * ParseCommandLine turns the tokens into actions or an error message. A line with an error yields
 * no actions at all, so callers can't run half of it. Two tables drive the splitting and parsing
 * tests.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace dimlatch {
namespace {

struct TokenCase {
  const char* raw;
  QStringList tokens;
};

class TokenizeTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTest, SplitsOnlyAtSpaces) { EXPECT_EQ(Tokenize(QString::fromUtf8(GetParam().raw)), GetParam().tokens); }

// Tabs and quotes are ordinary characters here, so "-ld\t-mo" stays one token, which the parser
// then rejects as a whole. Leading, trailing and repeated spaces produce no empty tokens.
INSTANTIATE_TEST_SUITE_P(Cases, TokenizeTest,
                         testing::Values(TokenCase{"", {}}, TokenCase{"   ", {}}, TokenCase{"-ld", {"-ld"}},
                                         TokenCase{"  -LD   -Mo  ", {"-ld", "-mo"}},
                                         TokenCase{"-ld   -mo", {"-ld", "-mo"}}, TokenCase{"-ld\t-mo", {"-ld\t-mo"}},
                                         TokenCase{"\"-ld\" -as", {"\"-ld\"", "-as"}}, TokenCase{"\t-ld", {"\t-ld"}},
                                         TokenCase{"-LockDesktop -ACTIVATESCREENSAVER",
                                                   {"-lockdesktop", "-activatescreensaver"}}));

// A lone space survives the joining, so the result is not empty as it is without arguments,
// although it still holds no tokens.
TEST(RawCommandLineTest, JoinsArgumentsWithSingleSpaces) {
  EXPECT_EQ(RawCommandLine({}), QString());
  EXPECT_EQ(RawCommandLine({"-ld", "-mo"}), QStringLiteral("-ld -mo"));
  EXPECT_EQ(RawCommandLine({" "}), QStringLiteral(" "));
}

using A = Action;

// When rejected is set, actions must be empty, even if valid options came before the bad token.
struct ParseCase {
  const char* raw;
  std::vector<Action> actions;
  const char* rejected;  // the token the message names, or nullptr
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ValidatesEveryTokenBeforeAnyAction) {
  const ParseCase& c = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(QString::fromUtf8(c.raw));
  EXPECT_EQ(parsed.actions, c.actions);
  if (c.rejected == nullptr) {
    EXPECT_TRUE(parsed.error_message.isEmpty()) << parsed.error_message.toStdString();
  } else {
    EXPECT_EQ(parsed.error_message, UnknownOptionMessage(QString::fromUtf8(c.rejected)));
  }
}

// Repeated options are kept, so "-Ld -lockdesktop" locks twice. The message names the first
// unknown token: "-ld -x -y" reports -x and drops the valid -ld.
INSTANTIATE_TEST_SUITE_P(Cases, ParseTest,
                         testing::Values(ParseCase{"   ", {}, nullptr}, ParseCase{"-LD", {A::LockDesktop}, nullptr},
                                         ParseCase{"-Ld -lockdesktop", {A::LockDesktop, A::LockDesktop}, nullptr},
                                         ParseCase{"-as -activatescreensaver -ms -monitorstandby -mo -monitoroff",
                                                   {A::ActivateScreensaver, A::ActivateScreensaver, A::MonitorStandby,
                                                    A::MonitorStandby, A::MonitorOff, A::MonitorOff},
                                                   nullptr},
                                         ParseCase{"-ld   -mo", {A::LockDesktop, A::MonitorOff}, nullptr},
                                         ParseCase{
                                             "-as -as", {A::ActivateScreensaver, A::ActivateScreensaver}, nullptr},
                                         ParseCase{"-XY", {}, "-xy"}, ParseCase{"-ms -bogus", {}, "-bogus"},
                                         ParseCase{"-ld\t-mo", {}, "-ld\t-mo"}, ParseCase{"-ld -", {}, "-"},
                                         ParseCase{"ld", {}, "ld"}, ParseCase{"-ld -x -y", {}, "-x"}));

// The limit counts tokens. The extra -MO is a valid option, but as token 22 it is reported as
// unknown, in lower case, and the 21 before it are dropped too.
TEST(ParseTest, TwentyOneTokensRunAndTheTwentySecondIsRefused) {
  QStringList options;
  for (int i = 0; i < kMaxOptions; ++i) options << QStringLiteral("-ld");
  EXPECT_EQ(ParseCommandLine(options.join(' ')).actions.size(), 21u);

  options << QStringLiteral("-MO");
  const ParsedCommandLine parsed = ParseCommandLine(options.join(' '));
  EXPECT_TRUE(parsed.actions.empty());
  EXPECT_EQ(parsed.error_message, UnknownOptionMessage(QStringLiteral("-mo")));
}

// The text ends without a line break; a caller that prints it to a terminal adds its own.
TEST(MessageTest, UnknownOptionTextIsExact) {
  EXPECT_EQ(UnknownOptionMessage(QStringLiteral("-xy")), QStringLiteral("Option \"-xy\" not recognised.\n\n"
                                                                        "Command line options:\n\n"
                                                                        "\t-ld -lockdesktop\n"
                                                                        "\t-as -activatescreensaver\n"
                                                                        "\t-ms -monitorstandby\n"
                                                                        "\t-mo -monitoroff"));
}

}  // namespace
}  // namespace dimlatch
