/*
 * Tests the schedule part of the policy dialogue. setSchedules asks whether schedules are wanted,
 * has setTimezone pick a zone, then runs setRecurringSchedules and setSpecificDates, and repeats
 * those two until at least one schedule exists. The tests run these steps alone and together,
 * feeding typed lines through a Console and comparing the entire transcript, so a changed wording
 * or question order shows up. offsetKey and repeatOnDays, which interpret single answers, are
 * tested without a console.
 */
#include "as/plugin/commands/create/schedules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "as/plugin/commands/create/test_console.h"
#include "sdk/common/error.h"

namespace as::plugin::commands::create {
namespace {

using create_test::Console;
using sdk::common::Result;

// This text and kSelect already contain the closing "> ", so an answer is appended directly; kMin
// and kMax leave it out because ask() adds it.
constexpr std::string_view kOffsetQuestion = "Please specify your timezone offset in [+/-]hh:mm> ";
constexpr std::string_view kSelect = "Select the timezone> ";
// The blanks at the line ends are part of the output. The index column is 8 wide, "Index" plus
// three blanks or one digit plus seven, while the last column is not padded to its longest label.
constexpr std::string_view kPlus14Table =
    "Index   Time Zone   \n"
    "0       (GMT +14:00) Etc/GMT-14   \n"
    "1       (GMT +14:00) Pacific/Kiritimati   \n";

// The questions of one schedule in the order they are asked, for building
// expected transcripts.
std::string ask(std::string_view question, std::string_view answer) {
  // The answer must be given as the console echoes it, trimmed and without its line break. An
  // empty answer yields the question, "> " and the line break.
  return std::string(question) + "> " + std::string(answer) + "\n";
}

// For complaints, which stand on a line of their own with no answer behind them.
std::string line(std::string_view text) { return std::string(text) + "\n"; }

// Recurring schedules and specific dates ask for their counts with the same two questions, so the
// scripts of both use these.
constexpr std::string_view kMin = "Default minimum instance Count(>=1)";
constexpr std::string_view kMax = "Allowable maximum instance count(>=1)";

class CreateSchedulesTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }
};

// A missing sign means plus, and one hour digit is padded to two. The form is judged before the
// range: "99:00" is well formed and gets the hours complaint, while "123:00" has too many digits
// and is just incorrect. Hours and minutes are checked separately, which is why 14:30 gets through
// with a limit of 14. Only ASCII digits count, so the full-width five is refused.
TEST_F(CreateSchedulesTest, OffsetKeyNormalisesOrNamesTheComplaint) {
  const std::string incorrect = "Incorrect input.";
  const std::string hours = "Invalid offset in hours. The value should be between [-12, 14].";
  const std::string minutes = "Invalid offset in minutes. The value should be between [0, 59].";
  struct Case {
    std::string answer;
    std::string key;        // empty when refused
    std::string complaint;  // empty when accepted
  };
  const Case cases[] = {
      {"+5:30", "+05:30", ""},
      {"05:30", "+05:30", ""},
      {"+14:00", "+14:00", ""},
      {"14:30", "+14:30", ""},  // passes the checks, the table has no such key
      {"-3:00", "-03:00", ""},
      {"-3:30", "-03:30", ""},
      {"-12:00", "-12:00", ""},
      {"0:00", "+00:00", ""},
      // The hours are read as a number: -0 is 0.
      {"-0:30", "+00:30", ""},
      {"15:00", "", hours},
      {"-13:00", "", hours},
      {"99:00", "", hours},
      {"5:60", "", minutes},
      {"5.30", "", incorrect},
      {"530", "", incorrect},
      {"", "", incorrect},
      {"5:3", "", incorrect},
      {"5:300", "", incorrect},
      {"123:00", "", incorrect},
      {"+-5:30", "", incorrect},
      {"+:30", "", incorrect},
      {"５:30", "", incorrect},
      {"5:30:00", "", incorrect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    auto key = offsetKey(c.answer);
    if (c.complaint.empty()) {
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(*key, c.key);
    } else {
      ASSERT_FALSE(key.has_value());
      EXPECT_EQ(key.error().Message(), c.complaint);
    }
  }
}

// Blanks and tabs around a comma are dropped, but a blank cannot replace one, so "1 3" is refused.
// Order and duplicates are kept: "4,1,1" becomes ["4","1","1"]. The limit is seven entries, not
// seven different days, so an eighth entry fails even when it repeats a day.
TEST_F(CreateSchedulesTest, RepeatOnKeepsTheDaysAsTypedInCompactJson) {
  struct Case {
    std::string answer;
    std::string json;  // empty when refused
  };
  const Case cases[] = {
      {"1,3,4", R"(["1","3","4"])"},
      {"1 , 3,4", R"(["1","3","4"])"},
      {"7", R"(["7"])"},
      {"4,1,1", R"(["4","1","1"])"},
      {"1,2,3,4,5,6,7", R"(["1","2","3","4","5","6","7"])"},
      {"1\t,2", R"(["1","2"])"},
      {"0,1", ""},
      {"1,2,3,4,5,6,7,1", ""},
      {"1;3", ""},
      {"", ""},
      {"1,", ""},
      {",1", ""},
      {"8", ""},
      {"12", ""},
      {"1 3", ""},
      {"1,,3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::optional<std::string> json = repeatOnDays(c.answer);
    // An accepted list has at least its brackets, so the empty string can stand for a refusal.
    EXPECT_EQ(json.value_or(""), c.json);
  }
}

TEST_F(CreateSchedulesTest, DecliningSchedulesLeavesThePolicyWithout) {
  for (std::string answer : {"\n", "n\n", "NO\n"}) {
    SCOPED_TRACE(answer);
    Console console(answer);
    PolicyDraft policy;
    // The status holds a value only on failure, so false here means that the call succeeded.
    EXPECT_FALSE(setSchedules(console.ui, policy));
    EXPECT_FALSE(policy.schedules);
    // The typed line break is cut off because ask() adds its own.
    EXPECT_EQ(console.Transcript(), ask("Do you want to set schedules?(y/n, default: n)",
                                        answer.substr(0, answer.size() - 1)));
  }
}

// The first five answers fail in offsetKey, each with its own complaint. The last three give
// well-formed keys for which no timezone is listed: "-0:30" becomes +00:30, for example. In both
// situations the offset is asked again, and no table is printed for the refused answer.
TEST_F(CreateSchedulesTest, BadOffsetsAreExplainedAndAskedAgain) {
  const std::string incorrect = "Incorrect input.";
  const std::string notFound = "Cannot find corresponding timezones. Please try again.";
  struct Case {
    std::string answer;
    std::string complaint;
  };
  const Case cases[] = {
      {"15:00", "Invalid offset in hours. The value should be between [-12, 14]."},
      {"5:60", "Invalid offset in minutes. The value should be between [0, 59]."},
      {"5.30", incorrect},
      {"530", incorrect},
      {"", incorrect},
      {"14:30", notFound},
      {"-3:30", notFound},
      {"-0:30", notFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The bad offset is followed by a good one and by index 1, the second row of the table, so
    // each case ends with the same label.
    Console console(c.answer + "\n+14:00\n1\n");
    Result<models::Schedules> schedules = setTimezone(console.ui);
    ASSERT_TRUE(schedules);
    EXPECT_EQ(schedules->Timezone, "(GMT +14:00) Pacific/Kiritimati");
    // setTimezone fills in just the label; both lists stay unset until their own dialogues run.
    EXPECT_FALSE(schedules->RecurringSchedule);
    EXPECT_FALSE(schedules->SpecificDate);
    EXPECT_EQ(console.Transcript(), std::string(kOffsetQuestion) + c.answer + "\n" +
                                        line(c.complaint) + std::string(kOffsetQuestion) +
                                        "+14:00\n" + std::string(kPlus14Table) +
                                        std::string(kSelect) + "1\n");
  }
}

// All three answers normalise to +05:30 and so list the same three rows, while the transcript
// still echoes the offset as it was typed.
TEST_F(CreateSchedulesTest, OffsetFormsOfOneKeyListTheSameLabels) {
  for (std::string answer : {"+5:30", "05:30", "5:30"}) {
    SCOPED_TRACE(answer);
    Console console(answer + "\n2\n");
    Result<models::Schedules> schedules = setTimezone(console.ui);
    ASSERT_TRUE(schedules);
    EXPECT_EQ(schedules->Timezone, "(GMT +05:30) Asia/Kolkata");
    EXPECT_EQ(console.Transcript(), std::string(kOffsetQuestion) + answer +
                                        "\n"
                                        "Index   Time Zone   \n"
                                        "0       (GMT +05:30) Asia/Calcutta   \n"
                                        "1       (GMT +05:30) Asia/Colombo   \n"
                                        "2       (GMT +05:30) Asia/Kolkata   \n" +
                                        std::string(kSelect) + "2\n");
  }
}

// The table has rows 0 and 1, so 2 is the first index past the end. A negative number, a word and
// an empty line are refused too, since there is no default row. " 1 " passes because the answer is
// trimmed before it is read.
TEST_F(CreateSchedulesTest, BadIndexesAreRefusedWithoutPrintingTheTableAgain) {
  Console console("+14:00\n2\n-1\nfirst\n\n 1 \n");
  Result<models::Schedules> schedules = setTimezone(console.ui);
  ASSERT_TRUE(schedules);
  EXPECT_EQ(schedules->Timezone, "(GMT +14:00) Pacific/Kiritimati");
  const std::string invalid = "Invalid index. Please try again.\n";
  EXPECT_EQ(console.Transcript(),
            std::string(kOffsetQuestion) + "+14:00\n" + std::string(kPlus14Table) +
                std::string(kSelect) + "2\n" + invalid + std::string(kSelect) + "-1\n" + invalid +
                std::string(kSelect) + "first\n" + invalid + std::string(kSelect) + "\n" + invalid +
                std::string(kSelect) + "1\n");
}

// The label is copied from the timezone table as it stands there. Trimming it would change the
// value, and encodePolicy writes the blank out as well.
TEST_F(CreateSchedulesTest, TheChosenLabelKeepsItsTrailingBlank) {
  Console console("-2:00\n2\n");
  Result<models::Schedules> schedules = setTimezone(console.ui);
  ASSERT_TRUE(schedules);
  EXPECT_EQ(schedules->Timezone, "(GMT -02:00) America/Noronha ");
}

// One round asks for start, end, minimum, maximum and days, then offers another round. The end
// must be later than the start, so with a start of 10:00 both 10:00 and 09:59 are refused and
// 10:01 is taken. A refused end repeats only the end question, and the form is checked before the
// order.
TEST_F(CreateSchedulesTest, RecurringScheduleDialogue) {
  Console console(
      "y\n"
      "10:00\n"
      "9:5\n"    // wrong form
      "24:00\n"  // no such hour
      "10:00\n"  // not after the start
      "09:59\n"  // before it
      "10:01\n"
      "2\n3\n"
      "\n"  // repeat-on refuses an empty answer
      "1;3\n"
      "1 , 3,4\n"
      "y\n"
      "9:30\n"
      "23:59\n"
      "1\n1\n"
      "7\n"
      "n\n");
  // The dialogue adds to the object it is given, so the test can look at the list without going
  // through a policy.
  models::Schedules schedules;
  ASSERT_FALSE(setRecurringSchedules(console.ui, schedules));
  ASSERT_TRUE(schedules.RecurringSchedule);
  ASSERT_EQ(schedules.RecurringSchedule->size(), 2u);
  const models::RecurringSchedule& first = (*schedules.RecurringSchedule)[0];
  EXPECT_EQ(first.Type, "RECURRING");
  EXPECT_EQ(first.StartTime, "10:00");
  EXPECT_EQ(first.EndTime, "10:01");
  EXPECT_EQ(first.MinInstCount, 2);
  EXPECT_EQ(first.MaxInstCount, 3);
  // The days typed as "1 , 3,4" arrive as the compact JSON text that repeatOnDays builds, stored
  // as a string and not as a list.
  EXPECT_EQ(first.RepeatOn, R"(["1","3","4"])");
  EXPECT_EQ(first.TimeZone, "");
  const models::RecurringSchedule& second = (*schedules.RecurringSchedule)[1];
  EXPECT_EQ(second.StartTime, "9:30");  // kept as typed
  EXPECT_EQ(second.EndTime, "23:59");
  EXPECT_EQ(second.RepeatOn, R"(["7"])");
  // This dialogue leaves the other list unset rather than empty, which encodePolicy would write as
  // null.
  EXPECT_FALSE(schedules.SpecificDate);

  const std::string badTime = line("Invalid input. Expected format is 'hh:mm'.");
  const std::string notAfter =
      line("Incorrect input. End time should be after start time. Please try again.");
  const std::string badDays = line(
      "Invalid input. The expected format is '1,3,4...' with maximum 7 single digits each of "
      "which is within the range [1-7] and separated by comma.");
  const std::string repeatOn = "Repeat on days of the week(e.g. '1,3,4')";
  // The two malformed end times get the format complaint and the two early ones the order
  // complaint, each followed by the same question. In the second round, equal counts of 1 and 1
  // are accepted.
  EXPECT_EQ(console.Transcript(),
            ask("Do you want to add a recurring schedule?(y/n, default: n)", "y") +
                ask("Start time('hh:mm')", "10:00") + ask("End time('hh:mm')", "9:5") + badTime +
                ask("End time('hh:mm')", "24:00") + badTime + ask("End time('hh:mm')", "10:00") +
                notAfter + ask("End time('hh:mm')", "09:59") + notAfter +
                ask("End time('hh:mm')", "10:01") + ask(kMin, "2") + ask(kMax, "3") +
                ask(repeatOn, "") + badDays + ask(repeatOn, "1;3") + badDays +
                ask(repeatOn, "1 , 3,4") +
                ask("Do you want to add another recurring schedule?(y/n, default: n)", "y") +
                ask("Start time('hh:mm')", "9:30") + ask("End time('hh:mm')", "23:59") +
                ask(kMin, "1") + ask(kMax, "1") + ask(repeatOn, "7") +
                ask("Do you want to add another recurring schedule?(y/n, default: n)", "n"));
}

// A round asks for start date, start time, end date, end time and the two counts. The end date is
// compared with the start date alone, so the same day passes. The end time is then judged together
// with the dates: from 12:00 on the same day, 12:00 and 11:00 are refused and 12:01 is accepted.
TEST_F(CreateSchedulesTest, SpecificDateChecksTheCalendarAndTheOrder) {
  Console console(
      "y\n"
      "2023-02-29\n"  // no such day
      "2024-02-29\n"
      "12:00\n"
      "2024-2-29\n"   // wrong form
      "2024-02-28\n"  // before the start date
      "2024-02-29\n"  // same day: accepted
      "12:00\n"       // not after the start: only the end time again
      "11:00\n"       // still before: again
      "12:01\n"
      "1\n4\n"
      "n\n");
  models::Schedules schedules;
  ASSERT_FALSE(setSpecificDates(console.ui, schedules));
  ASSERT_TRUE(schedules.SpecificDate);
  ASSERT_EQ(schedules.SpecificDate->size(), 1u);
  const models::SpecificDate& date = schedules.SpecificDate->front();
  EXPECT_EQ(date.Type, "SPECIFICDATE");
  EXPECT_EQ(date.StartDate, "2024-02-29");
  EXPECT_EQ(date.StartTime, "12:00");
  EXPECT_EQ(date.EndDate, "2024-02-29");
  EXPECT_EQ(date.EndTime, "12:01");
  EXPECT_EQ(date.MinInstCount, 1);
  EXPECT_EQ(date.MaxInstCount, 4);
  EXPECT_EQ(date.TimeZone, "");
  EXPECT_FALSE(schedules.RecurringSchedule);

  const std::string badDate = line("Invalid input. Expected format is 'YYYY-MM-DD'.");
  // Two complaints guard the order: this one follows a bad end date, and the next one follows an
  // end time that leaves the whole interval empty or reversed.
  const std::string earlierDate =
      line("Incorrect input. End date cannot be earlier than start date. Please try again.");
  const std::string notEarlier = line(
      "Incocrrect input. Start date time should be earlier than end date time. Please try "
      "again.");
  EXPECT_EQ(console.Transcript(),
            ask("Do you want to add a specific date?(y/n, default: n)", "y") +
                ask("Start date('YYYY-MM-DD')", "2023-02-29") + badDate +
                ask("Start date('YYYY-MM-DD')", "2024-02-29") +
                ask("Start time('hh:mm')", "12:00") + ask("End date('YYYY-MM-DD')", "2024-2-29") +
                badDate + ask("End date('YYYY-MM-DD')", "2024-02-28") + earlierDate +
                ask("End date('YYYY-MM-DD')", "2024-02-29") + ask("End time('hh:mm')", "12:00") +
                notEarlier + ask("End time('hh:mm')", "11:00") + notEarlier +
                ask("End time('hh:mm')", "12:01") + ask(kMin, "1") + ask(kMax, "4") +
                ask("Do you want to add another specific date?(y/n, default: n)", "n"));
}

// No later time exists on the end date, so the end date is asked again
// before the end time.
TEST_F(CreateSchedulesTest, StartAtTheLastMinuteOfTheEndDateAsksTheEndDateAgain) {
  // The start is 23:59 on 1 May. Ending that day at 23:59 or at 12:00 fails, and each time the end
  // date is asked again, because repeating only the end time could never succeed. 00:00 on 2 May
  // is accepted: it is a smaller clock time, but one minute after the start.
  Console console(
      "y\n2024-05-01\n23:59\n2024-05-01\n23:59\n2024-05-01\n12:00\n2024-05-02\n00:00\n1\n1\nn\n");
  models::Schedules schedules;
  ASSERT_FALSE(setSpecificDates(console.ui, schedules));
  ASSERT_TRUE(schedules.SpecificDate);
  EXPECT_EQ(schedules.SpecificDate->front().EndDate, "2024-05-02");
  EXPECT_EQ(schedules.SpecificDate->front().EndTime, "00:00");
  const std::string notEarlier = line(
      "Incocrrect input. Start date time should be earlier than end date time. Please try "
      "again.");
  const std::string transcript = console.Transcript();
  // The search is case-sensitive, so it finds the first end date question and skips the answers
  // before it, which other tests cover.
  EXPECT_EQ(transcript.substr(transcript.find("End date")),
            ask("End date('YYYY-MM-DD')", "2024-05-01") + ask("End time('hh:mm')", "23:59") +
                notEarlier + ask("End date('YYYY-MM-DD')", "2024-05-01") +
                ask("End time('hh:mm')", "12:00") + notEarlier +
                ask("End date('YYYY-MM-DD')", "2024-05-02") + ask("End time('hh:mm')", "00:00") +
                ask(kMin, "1") + ask(kMax, "1") +
                ask("Do you want to add another specific date?(y/n, default: n)", "n"));
}

// Both kinds are declined in the first pass, which brings the complaint and then both questions
// again, starting with the recurring one. The timezone is not asked a second time. One specific
// date is enough, and the recurring list stays unset.
TEST_F(CreateSchedulesTest, AtLeastOneScheduleIsRequired) {
  Console console("y\n+14:00\n0\nn\nn\nn\ny\n2024-05-01\n10:00\n2024-05-01\n11:00\n1\n2\nn\n");
  PolicyDraft policy;
  ASSERT_FALSE(setSchedules(console.ui, policy));
  ASSERT_TRUE(policy.schedules);
  EXPECT_EQ(policy.schedules->Timezone, "(GMT +14:00) Etc/GMT-14");
  EXPECT_FALSE(policy.schedules->RecurringSchedule);
  ASSERT_TRUE(policy.schedules->SpecificDate);
  EXPECT_EQ(policy.schedules->SpecificDate->size(), 1u);
  EXPECT_EQ(console.Transcript(),
            ask("Do you want to set schedules?(y/n, default: n)", "y") +
                std::string(kOffsetQuestion) + "+14:00\n" + std::string(kPlus14Table) +
                std::string(kSelect) + "0\n" +
                ask("Do you want to add a recurring schedule?(y/n, default: n)", "n") +
                ask("Do you want to add a specific date?(y/n, default: n)", "n") +
                line("Incorrect input. Please specify at least one recurring schedule or one "
                     "specific date.") +
                ask("Do you want to add a recurring schedule?(y/n, default: n)", "n") +
                ask("Do you want to add a specific date?(y/n, default: n)", "y") +
                ask("Start date('YYYY-MM-DD')", "2024-05-01") +
                ask("Start time('hh:mm')", "10:00") + ask("End date('YYYY-MM-DD')", "2024-05-01") +
                ask("End time('hh:mm')", "11:00") + ask(kMin, "1") + ask(kMax, "2") +
                ask("Do you want to add another specific date?(y/n, default: n)", "n"));
}

// Each prefix of a complete schedule dialogue ends setSchedules with the
// reading error and leaves the policy without schedules; a bad yes/no answer
// at each of its yes/no questions is explained and asked again.
TEST_F(CreateSchedulesTest, ReadingErrorsEndTheDialogueAndBadYesNoAnswersAreAskedAgain) {
  // A complete script of 18 answers: the opening yes, offset and index, one recurring schedule,
  // one specific date and the final no.
  const std::vector<std::string> answers = {
      "y", "+14:00", "1",          "y",     "10:00",      "11:00", "1", "2", "1,2",
      "n", "y",      "2024-05-01", "10:00", "2024-05-02", "10:00", "1", "2", "n"};
  // These are positions in answers where a yes/no question is due. Adding or removing an answer
  // shifts them, so both arrays must change together.
  const std::size_t yesNo[] = {0, 3, 9, 10, 17};
  std::string typed;
  // At the top of each pass, typed holds the first count answers, from none at all up to
  // everything but the final no.
  for (std::size_t count = 0; count < answers.size(); ++count) {
    SCOPED_TRACE(count);
    {
      Console console(typed);
      PolicyDraft policy;
      sdk::common::Status error = setSchedules(console.ui, policy);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->Message(), "Could not read from input: EOF");
      // Even when only the final no is missing, nothing has been stored: the policy receives its
      // schedules once the dialogue is complete, so a failed call leaves no half-filled block.
      EXPECT_FALSE(policy.schedules);
    }
    if (std::find(std::begin(yesNo), std::end(yesNo), count) != std::end(yesNo)) {
      // The yes/no case starts over with a new console and policy; the input ends right after the
      // typo, so the repeated question stays unanswered.
      Console console(typed + "maybe\n");
      PolicyDraft policy;
      sdk::common::Status error = setSchedules(console.ui, policy);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->Message(), "Could not read from input: EOF");
      EXPECT_FALSE(policy.schedules);
      const std::string transcript = console.Transcript();
      // Finds the start of the line on which "maybe" was typed: the last line break before it,
      // plus one. For the very first question there is no such break, so rfind returns npos, and
      // adding one wraps to 0, the start of the transcript.
      const std::size_t question = transcript.rfind('\n', transcript.rfind("maybe\n")) + 1;
      // This is the question with its "> " but without the answer, taken from the transcript so
      // that one check fits all five questions.
      const std::string asked = transcript.substr(question, transcript.rfind("maybe\n") - question);
      // The transcript must end with the typo, the complaint, the same question again and the bare
      // line break printed when the input ends.
      EXPECT_TRUE(transcript.ends_with("maybe\n" + line("Please enter 'y', 'n', 'yes' or 'no'.") +
                                       asked + "\n"))
          << transcript;
    }
    typed += answers[count] + "\n";
  }
  // Now typed holds all 18 answers. This run must succeed, which proves that the failures above
  // came from the missing lines and not from a bad answer in the script.
  Console console(typed);
  PolicyDraft policy;
  EXPECT_FALSE(setSchedules(console.ui, policy));
  ASSERT_TRUE(policy.schedules);
  EXPECT_EQ(policy.schedules->RecurringSchedule->front().RepeatOn, R"(["1","2"])");
  EXPECT_EQ(policy.schedules->SpecificDate->front().EndDate, "2024-05-02");
}

}  // namespace
}  // namespace as::plugin::commands::create
