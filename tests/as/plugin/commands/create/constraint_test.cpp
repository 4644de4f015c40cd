#include "as/plugin/commands/create/constraint.h"

#include <gtest/gtest.h>

#include <string>

#include "as/plugin/commands/create/test_console.h"
#include "sdk/common/error.h"

namespace as::plugin::commands::create {
namespace {

class ConstraintTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }
};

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
      ADD_FAILURE() << "no abort";
    } catch (const sdk::common::Abort& abort) {
      EXPECT_EQ(abort.Text(), c.text);
    }
  }
}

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
