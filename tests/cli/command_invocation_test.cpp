/*
 * Passes argument lists, without the command's name, to ParseInvocation and checks either the
 * parsed invocation or the error's text. The tests share one set of flags, a boolean and two that
 * take text. Together they pin down where flags may stand, how an absent flag differs from an
 * empty or false one, and how errors are worded.
 */
#include "cli/command_invocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

std::vector<Flag> testFlags() {
  return {BoolFlag("json", "json output"), StringFlag("p", "policy file"),
          StringFlag("start-time", "start")};
}

TEST(ParseInvocationTest, FlagsMayStandBeforeOrAfterThePositionalArguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> positional;
    bool json;
    std::string policy;
  };
  // Flags are read before the first positional argument and directly after it. A second positional
  // ends this: in {"myapp", "--json", "other", "--p", "x"} the last two stay plain text. The first
  // "--" is dropped and everything behind it is positional, while "-" and "" count as positional
  // arguments themselves.
  const Case cases[] = {
      {{"myapp", "--json"}, {"myapp"}, true, ""},
      {{"--json", "myapp"}, {"myapp"}, true, ""},
      {{"-json", "myapp"}, {"myapp"}, true, ""},
      {{"myapp", "-p", "policy.json"}, {"myapp"}, false, "policy.json"},
      {{"-p=policy.json", "myapp"}, {"myapp"}, false, "policy.json"},
      {{"--p", "policy.json", "myapp"}, {"myapp"}, false, "policy.json"},
      {{"myapp", "--json=false"}, {"myapp"}, false, ""},
      {{"myapp", "--json=true", "-p", "a=b"}, {"myapp"}, true, "a=b"},
      {{"myapp", "-p", "--json"}, {"myapp"}, false, "--json"},  // a text flag takes the next text
      {{"myapp", "--json", "other", "--p", "x"}, {"myapp", "other", "--p", "x"}, true, ""},
      {{"myapp", "--", "--json"}, {"myapp", "--json"}, false, ""},
      {{"--", "-p", "x"}, {"-p", "x"}, false, ""},
      {{"myapp", "--json", "--", "-x"}, {"myapp", "-x"}, true, ""},
      {{"-", "--json", "myapp"}, {"-", "myapp"}, true, ""},
      {{"", "--json"}, {""}, true, ""},
      {{}, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto invocation = ParseInvocation("policy-show", testFlags(), c.args);
    // Stops the test on an error, because the lines below dereference the result. The streamed
    // error() is evaluated only when the check fails.
    ASSERT_TRUE(invocation.has_value()) << invocation.error().Message();
    EXPECT_EQ(invocation->CommandName(), "policy-show");
    EXPECT_EQ(invocation->Args(), c.positional);
    EXPECT_EQ(invocation->Bool("json"), c.json);
    EXPECT_EQ(invocation->String("p"), c.policy);
  }
}

TEST(ParseInvocationTest, TellsWhetherAFlagWasGivenAtAll) {
  // An empty value still counts as given, so only IsSet can tell it from a missing flag. Names
  // that were not defined read as unset and false.
  const std::vector<std::string> args = {"myapp", "--start-time="};
  auto invocation = ParseInvocation("history-show", testFlags(), args);
  ASSERT_TRUE(invocation.has_value());
  EXPECT_TRUE(invocation->IsSet("start-time"));
  EXPECT_EQ(invocation->String("start-time"), "");
  EXPECT_FALSE(invocation->IsSet("json"));
  EXPECT_FALSE(invocation->IsSet("p"));
  EXPECT_FALSE(invocation->IsSet("undefined"));
  EXPECT_FALSE(invocation->Bool("undefined"));
}

TEST(ParseInvocationTest, FlagErrorsNameTheFlag) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Flag names are reported with one dash and without their value, so "--verbose=1" becomes
  // "-verbose"; bad syntax repeats the whole argument. "--json=" is an error, although a bare
  // "--json" means true.
  const Case cases[] = {
      {{"myapp", "--start-time"}, "flag needs an argument: -start-time"},
      {{"myapp", "-x"}, "flag provided but not defined: -x"},
      {{"--verbose=1", "myapp"}, "flag provided but not defined: -verbose"},
      {{"myapp", "--json=yes"}, "invalid boolean value \"yes\" for -json: parse error"},
      {{"myapp", "--json="}, "invalid boolean value \"\" for -json: parse error"},
      {{"myapp", "---json"}, "bad flag syntax: ---json"},
      {{"myapp", "-=x"}, "bad flag syntax: -=x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto invocation = ParseInvocation("history-show", testFlags(), c.args);
    ASSERT_FALSE(invocation.has_value());
    EXPECT_EQ(invocation.error().Message(), c.error);
  }
}

TEST(ParseInvocationTest, AcceptsEveryTruthValueSpelling) {
  for (const std::string yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    const std::vector<std::string> args = {"--json=" + yes};
    EXPECT_TRUE(ParseInvocation("c", testFlags(), args)->Bool("json")) << yes;
  }
  for (const std::string no : {"0", "f", "F", "FALSE", "false", "False"}) {
    const std::vector<std::string> args = {"--json=" + no};
    auto invocation = ParseInvocation("c", testFlags(), args);
    EXPECT_FALSE(invocation->Bool("json")) << no;
    // An explicit false has the same value as an absent flag but must still be reported as set.
    EXPECT_TRUE(invocation->IsSet("json")) << no;
  }
}

}  // namespace
}  // namespace cli
