/*
 * Tests how a constraint string is parsed, how it is shown in a question, and how broken ones are
 * refused. The fields are default, lower bound, upper bound and an optional unit, separated by
 * commas. getConstraint turns the string into a value, and getConstraintPrompt renders that value
 * in the current language.
 */
#include "as/plugin/commands/create/constraint.h"

#include <gtest/gtest.h>

#include <string>

#include "as/plugin/commands/create/test_console.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/error.h"

namespace as::plugin::commands::create {
namespace {

// SetUp runs before each test, which brings English back after the test that switches locales.
class ConstraintTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }
};

// Default, lower and upper bound can each be present or absent, which gives eight forms.
// "80,x,100,%" has default 80, no lower bound and upper bound 100. An x leaves a place unset, as
// does -1 for a default or upper bound; an unreadable default is dropped, and a fifth field is
// ignored.
TEST_F(ConstraintTest, ConstraintPromptHasEightFormsAndTheUnitAfterEveryNumber) {
  struct Case {
    std::string constraint;
    std::string prompt;
  };
  const Case cases[] = {
      {"x,x,x", ""},
      {"5,x,x", "(default: 5)"},
      {"x,x,9", "(<=9)"},
      {"80,x,100,%", "(<=100%, default: 80%)"},
      {"-1,1,-1,percent", "(>=1 percent)"},
      {"300,60,x,seconds", "(>=60 seconds, default: 300 seconds)"},
      {"abc,1,100", "([1...100])"},
      {"30,1,100", "([1...100], default: 30)"},
      {"30,1,100,%,ignored", "([1...100]%, default: 30%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    EXPECT_EQ(getConstraintPrompt(getConstraint(c.constraint)), c.prompt);
  }
}

// The unit follows each number as the language writes units: Korean
// attaches it, the others put a blank before it; a percent sign is attached
// everywhere.
TEST_F(ConstraintTest, UnitsFollowTheirNumbersAsTheLanguageWritesThem) {
  struct Case {
    std::string locale;
    std::string constraint;
    std::string prompt;
  };
  const Case cases[] = {
      {"ko_KR", "300,60,x,seconds", "(>=60초, 기본값: 300초)"},
      {"ko_KR", "1,1,x,instance(s)", "(>=1개, 기본값: 1개)"},
      {"ko_KR", "-1,1,100,percent", "([1...100]퍼센트)"},
      {"de_DE", "300,60,x,seconds", " (>=60 Sekunden, Standard: 300 Sekunden)"},
      {"zh_Hans", "-1,1,100,percent", "（[1...100]%）"},
      {"zh_Hans", "300,60,x,seconds", "（>=60 秒，默认值：300 秒）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale + " " + c.constraint);
    as::plugin::i18n::InitT([&c] { return c.locale; });
    EXPECT_EQ(getConstraintPrompt(getConstraint(c.constraint)), c.prompt);
  }
}

// Unlike a bad default, a bad bound is fatal. Fields are not trimmed, so " 100" fails, and only a
// lower-case x means unset.
TEST_F(ConstraintTest, MalformedConstraintFromTheServiceAborts) {
  struct Case {
    std::string constraint;
    std::string text;
  };
  const Case cases[] = {
      {"", "Invalid value constraints from server side."},
      {"30,1", "Invalid value constraints from server side."},
      {"30,one,100", "Invalid lower threshold value from server side."},
      {"30,1, 100", "Invalid upper threshold value from server side."},
      {"30,1,X", "Invalid upper threshold value from server side."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    try {
      getConstraint(c.constraint);
      // Reached only when getConstraint returns, so a missing exception cannot pass unnoticed.
      ADD_FAILURE() << "no abort";
    } catch (const sdk::common::Abort& abort) {
      EXPECT_EQ(abort.Text(), c.text);
    }
  }
}

// One above INT64_MAX yields no value instead of wrapping around.
TEST_F(ConstraintTest, DecimalIntegersOnly) {
  EXPECT_EQ(parseDecimal("+5"), 5);
  EXPECT_EQ(parseDecimal("-5"), -5);
  EXPECT_EQ(parseDecimal("9223372036854775807"), INT64_MAX);
  for (std::string text : {"", "+", "-", "+-5", "5 ", "0x10", "9223372036854775808", "1e3"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseDecimal(text).has_value());
  }
}

}  // namespace
}  // namespace as::plugin::commands::create
