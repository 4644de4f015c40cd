/*
 * Tests the checks behind the time and date questions. The validators judge the text and print
 * their own complaint, while minutesOfDay and dayNumber turn accepted text into numbers so that
 * starts and ends can be compared.
 */
#include "as/plugin/commands/create/date_time_validators.h"

#include <gtest/gtest.h>

#include <string>

#include "as/plugin/commands/create/test_console.h"

namespace as::plugin::commands::create {
namespace {

using create_test::Console;

class DateTimeValidatorsTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }
};

// Hours may have one digit but minutes need two, and dates need all their leading zeros. Blanks
// are not trimmed, so " 9:30" fails. 2000 is a leap year because 400 divides it; 1900 is not.
TEST_F(DateTimeValidatorsTest, TimeAndDateValidatorsFollowTheClockAndTheCalendar) {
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
    // The time complaint comes first because timeValidator ran first on the same console.
    if (!c.time) expected += "Invalid input. Expected format is 'hh:mm'.\n";
    if (!c.date) expected += "Invalid input. Expected format is 'YYYY-MM-DD'.\n";
    EXPECT_EQ(console.Transcript(), expected);
  }
}

// 23:59 is minute 1439. Day numbers count from 1970-01-01, so earlier dates are negative, and 28
// February to 1 March spans two days in 2024 but one in 2023.
TEST_F(DateTimeValidatorsTest, TimesAndDatesCompareAsValues) {
  EXPECT_EQ(minutesOfDay("9:30"), minutesOfDay("09:30"));
  EXPECT_EQ(minutesOfDay("23:59"), 23 * 60 + 59);
  EXPECT_EQ(dayNumber("1970-01-01"), 0);
  EXPECT_EQ(dayNumber("2024-03-01").value() - dayNumber("2024-02-28").value(), 2);
  EXPECT_EQ(dayNumber("2023-03-01").value() - dayNumber("2023-02-28").value(), 1);
  EXPECT_LT(dayNumber("1969-12-31").value(), 0);
}

}  // namespace
}  // namespace as::plugin::commands::create
