#include "as/plugin/commands/create/constraint.h"

#include <gtest/gtest.h>

#include <string>

#include "as/plugin/commands/create/support.h"
#include "as/plugin/commands/create/test_console.h"
#include "sdk/common/error.h"

namespace as::plugin::commands::create {
namespace {

using create_test::Console;

class CreateQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }
};

TEST_F(CreateQuestionsTest, ConstraintPromptHasEightFormsAndTheUnitAfterEveryNumber) {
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

TEST_F(CreateQuestionsTest, MalformedConstraintFromTheServiceAborts) {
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

TEST_F(CreateQuestionsTest, IntegerQuestionExplainsEachBadAnswerAndAsksAgain) {
  Console console("0\n101\n1.5\n  100  \n");
  sdk::common::Result<std::int64_t> value =
      getIntegerInput(console.ui, "Lower threshold to trigger scaling in", "30,1,100");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 100);
  const std::string question = "Lower threshold to trigger scaling in([1...100], default: 30)> ";
  EXPECT_EQ(
      console.Transcript(),
      question + "0\n" +
          "Incorrect input. The input must be larger than or equal to 1. Please try again.\n" +
          question + "101\n" +
          "Incorrect input. The input must be smaller than or equal to 100. Please try "
          "again.\n" +
          question + "1.5\n" +
          "Incorrect input. The input must be an integer. Please try again.\n" + question +
          "100\n");
}

TEST_F(CreateQuestionsTest, EmptyAnswerTakesTheDefaultEvenOutsideTheBounds) {
  struct Case {
    std::string constraint;
    std::string answers;
    std::int64_t value;
  };
  const Case cases[] = {
      {"30,1,100", "\n", 30},
      {"5,10,20", "\n", 5},
      {"x,x,x", "\n-7\n", -7},
      {"-1,1,-1,percent", "\n+8\n", 8},
      {"80,x,100,%", "150\n100\n", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    Console console(c.answers);
    sdk::common::Result<std::int64_t> value = getIntegerInput(console.ui, "Q", c.constraint);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
  }
}

TEST_F(CreateQuestionsTest, UnitShowsInTheComplaints) {
  Console console("150\n");
  sdk::common::Result<std::int64_t> value = getIntegerInput(console.ui, "Q", "80,x,100,%");
  ASSERT_FALSE(value.has_value());
  EXPECT_EQ(console.Transcript(),
            "Q(<=100%, default: 80%)> 150\n"
            "Incorrect input. The input must be smaller than or equal to 100%. Please try again.\n"
            "Q(<=100%, default: 80%)> ");
  EXPECT_EQ(value.error().Message(), "Could not read from input: EOF");
}

TEST_F(CreateQuestionsTest, YesNoQuestionEndsOnAnythingButYesOrNo) {
  struct Case {
    std::string answer;
    bool yes;
    std::string error;
  };
  const Case cases[] = {
      {"Y\n", true, ""},
      {"yes\n", true, ""},
      {"YES\n", true, ""},
      {"n\n", false, ""},
      {"No\n", false, ""},
      {"\n", false, ""},
      {"maybe\n", false, "input must be 'y', 'n', 'yes' or 'no'"},
      {"", false, "Could not read from input: EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Console console(c.answer);
    sdk::common::Result<bool> answer = confirm(console.ui, "Go on?");
    if (c.error.empty()) {
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(*answer, c.yes);
    } else {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error().Message(), c.error);
    }
  }
}

TEST_F(CreateQuestionsTest, TimeAndDateValidatorsFollowTheClockAndTheCalendar) {
  struct Case {
    std::string text;
    bool time;
    bool date;
  };
  const Case cases[] = {
      {"9:30", true, false},       {"09:30", true, false},       {"0:00", true, false},
      {"23:59", true, false},      {"9:5", false, false},        {"24:00", false, false},
      {"12:60", false, false},     {"123:00", false, false},     {" 9:30", false, false},
      {"9:30pm", false, false},    {"2024-02-29", false, true},  {"2023-02-29", false, false},
      {"2000-02-29", false, true}, {"1900-02-29", false, false}, {"2024-04-31", false, false},
      {"2024-12-31", false, true}, {"2024-13-01", false, false}, {"2024-1-01", false, false},
      {"24-01-01", false, false},  {"2024-01-00", false, false}, {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Console console("");
    EXPECT_EQ(timeValidator(console.ui, c.text), c.time);
    EXPECT_EQ(dateValidator(console.ui, c.text), c.date);
    std::string expected;
    if (!c.time) expected += "Invalid input. Expected format is 'hh:mm'.\n";
    if (!c.date) expected += "Invalid input. Expected format is 'YYYY-MM-DD'.\n";
    EXPECT_EQ(console.Transcript(), expected);
  }
}

TEST_F(CreateQuestionsTest, TimesAndDatesCompareAsValues) {
  EXPECT_EQ(minutesOfDay("9:30"), minutesOfDay("09:30"));
  EXPECT_EQ(minutesOfDay("23:59"), 23 * 60 + 59);
  EXPECT_EQ(dayNumber("1970-01-01"), 0);
  EXPECT_EQ(dayNumber("2024-03-01").value() - dayNumber("2024-02-28").value(), 2);
  EXPECT_EQ(dayNumber("2023-03-01").value() - dayNumber("2023-02-28").value(), 1);
  EXPECT_LT(dayNumber("1969-12-31").value(), 0);
}

TEST_F(CreateQuestionsTest, StringQuestionAsksUntilTheValidatorAccepts) {
  Console console("25:00\n 7:15 \n");
  sdk::common::Result<std::string> answer = getStringInput(
      console.ui, "Start time('hh:mm')",
      [&console](const std::string& text) { return timeValidator(console.ui, text); });
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "7:15");
  EXPECT_EQ(console.Transcript(),
            "Start time('hh:mm')> 25:00\n"
            "Invalid input. Expected format is 'hh:mm'.\n"
            "Start time('hh:mm')> 7:15\n");
}

TEST_F(CreateQuestionsTest, DecimalIntegersOnly) {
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
