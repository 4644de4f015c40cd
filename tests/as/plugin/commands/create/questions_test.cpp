/*
 * Tests the reusable questions of the dialogue: integer, yes/no and free text. Each one repeats
 * until it gets an acceptable answer or the input ends, and the end of input comes back as an
 * error in the Result. Answers are trimmed before they are judged, and the transcript shows the
 * trimmed form.
 */
#include "as/plugin/commands/create/questions.h"

#include <gtest/gtest.h>

#include <string>

#include "as/plugin/commands/create/date_time_validators.h"
#include "as/plugin/commands/create/test_console.h"
#include "sdk/common/error.h"

namespace as::plugin::commands::create {
namespace {

using create_test::Console;

class QuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }
};

// The constraint sets default 30 and bounds 1 to 100. 0, 101 and 1.5 each get a different
// complaint, and 100 passes because the bounds are inclusive.
TEST_F(QuestionsTest, IntegerQuestionExplainsEachBadAnswerAndAsksAgain) {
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

// With "5,10,20" an empty line gives 5, although a typed 5 would be below the lower bound. Without
// a default, as in "x,x,x" or with -1 in that place, the empty line is refused and the next answer
// counts.
TEST_F(QuestionsTest, EmptyAnswerTakesTheDefaultEvenOutsideTheBounds) {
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

// The input ends after the refused 150, so the question appears once more with a bare line break
// and the call returns the reading error.
TEST_F(QuestionsTest, UnitShowsInTheComplaints) {
  Console console("150\n");
  sdk::common::Result<std::int64_t> value = getIntegerInput(console.ui, "Q", "80,x,100,%");
  ASSERT_FALSE(value.has_value());
  EXPECT_EQ(console.Transcript(),
            "Q(<=100%, default: 80%)> 150\n"
            "Incorrect input. The input must be smaller than or equal to 100%. Please try again.\n"
            "Q(<=100%, default: 80%)> \n");
  EXPECT_EQ(value.error().Message(), "Could not read from input: EOF");
}

// Case does not matter, and an empty line means no. The end of input is an error and not a no, so
// a caller can tell a refusal from an aborted dialogue.
TEST_F(QuestionsTest, YesNoQuestionAsksAgainUntilYesOrNo) {
  const std::string question = "Go on?> ";
  const std::string complaint = "Please enter 'y', 'n', 'yes' or 'no'.\n";
  struct Case {
    std::string answers;
    bool yes;
    std::string error;
    std::string transcript;
  };
  const Case cases[] = {
      {"Y\n", true, "", question + "Y\n"},
      {"yes\n", true, "", question + "yes\n"},
      {"YES\n", true, "", question + "YES\n"},
      {"n\n", false, "", question + "n\n"},
      {"No\n", false, "", question + "No\n"},
      {"\n", false, "", question + "\n"},
      {"maybe\nyess\ny\n", true, "",
       question + "maybe\n" + complaint + question + "yess\n" + complaint + question + "y\n"},
      {"maybe\n", false, "Could not read from input: EOF",
       question + "maybe\n" + complaint + question + "\n"},
      {"", false, "Could not read from input: EOF", question + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Console console(c.answers);
    sdk::common::Result<bool> answer = confirm(console.ui, "Go on?");
    if (c.error.empty()) {
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(*answer, c.yes);
    } else {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error().Message(), c.error);
    }
    EXPECT_EQ(console.Transcript(), c.transcript);
  }
}

// The validator prints the complaint and getStringInput only asks again. It receives " 7:15 "
// already trimmed; timeValidator would refuse the leading blank.
TEST_F(QuestionsTest, StringQuestionAsksUntilTheValidatorAccepts) {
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

}  // namespace
}  // namespace as::plugin::commands::create
