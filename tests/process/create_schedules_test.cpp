// The schedule questions of policy-create driven through the executable:
// one quick scaling rule first, then the schedule dialogue, checked line by
// line, and the schedule block of the saved file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_command_fixture.h"
#include "support/process.h"

namespace {

// Feeds policy-create a scripted list of answers on standard input and compares the questions, the
// complaints and the resulting schedules with exact texts. The fixture serves the default values
// below, Create puts the answers for one scaling rule in front of the test's own, and
// FromSchedules cuts the rule dialogue off the transcript. Answers are consumed strictly in order,
// so a question added to or dropped from the program shifts every answer after it. A run ends
// either with the policy saved or printed, or at the end of the input, which is a failure with
// status 1.
constexpr std::string_view kDefaults = R"({
  "policyTriggers": [{
    "statWindow": "300,60,3600,seconds",
    "breachDuration": "600,60,3600,seconds",
    "instanceStepCountDown": "1,1,x,instance(s)/percent",
    "instanceStepCountUp": "1,1,x,instance(s)/percent",
    "stepDownCoolDownSecs": "600,60,3600,seconds",
    "stepUpCoolDownSecs": "300,60,3600,seconds",
    "thresholds": {},
    "scaleInAdjustment": "changeCapacity",
    "scaleOutAdjustment": "changeCapacity"
  }],
  "AppType-Metric-Mapping": {"default": ["Memory"]}
})";

// Counts 1 and 1, the first type and metric, every other number by default,
// no second rule: the answers up to the schedule question.
constexpr std::string_view kOneRule = "1\n1\n0\n0\n\n\n0\n0\n\n\n\n\n\n";

// Carries its closing "> " because it is searched for as it stands; ask() adds that ending itself,
// so this text must not be passed to it.
constexpr std::string_view kSchedulesQuestion = "Do you want to set schedules?(y/n, default: n)> ";

// One question as the transcript shows it, with the answer echoed after it: ask("End
// time('hh:mm')", "8:00") gives "End time('hh:mm')> 8:00" and a line break.
std::string ask(std::string_view question, std::string_view answer) {
  return std::string(question) + "> " + std::string(answer) + "\n";
}

class CreateSchedulesProcessTest : public policy_commands::PolicyCommandTest {
 protected:
  void SetUp() override {
    // The override replaces the base version, so the base's preparation happens only through this
    // call, and it has to come before Serve.
    PolicyCommandTest::SetUp();
    // Set once for the whole test; a test that calls Create several times gets the same defaults
    // in each run.
    Serve("GET", "/settings/policy/default", 200, std::string(kDefaults));
  }

  // Runs policy-create with the one rule and then `scheduleAnswers`; the
  // service is asked for its default values and nothing else.
  test_support::ProcessResult Create(std::string_view scheduleAnswers) {
    test_support::ProcessOptions options;
    options.args = {"policy-create"};
    options.env = test_support::HostEnvironment(config_.Path());
    options.env["AS_SERVER"] = server_.Url();
    // Together with LANG=C this keeps the output plain and in English, as the expected texts are.
    options.env["ORVANECLOUD_COLOR"] = "false";
    options.env["LANG"] = "C";
    options.stdinText = std::string(kOneRule) + std::string(scheduleAnswers);
    // Requests of earlier Create calls in the same test are still listed, so only the lines added
    // after this count are compared.
    const std::size_t before = RequestLines().size();
    test_support::ProcessResult result = test_support::RunAutoScaling(options);
    const std::vector<std::string> lines = RequestLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()),
              std::vector<std::string>{"GET /settings/policy/default"});
    return result;
  }

  // What the run printed from the schedule question on.
  static std::string FromSchedules(const test_support::ProcessResult& result) {
    // If the question never came, substr(npos) would throw; the marker text makes the comparison
    // fail instead and shows the whole output.
    const std::size_t at = result.out.find(kSchedulesQuestion);
    if (at == std::string::npos) return "(no schedule question) " + result.out;
    return result.out.substr(at);
  }

  // Lies inside the config directory so that config_.ReadFile and config_.Exists can look for the
  // file by its bare name.
  std::string SavePath() const { return config_.Path() + "/policy.json"; }
};

TEST_F(CreateSchedulesProcessTest, RecurringScheduleAndSpecificDateSavedToAFile) {
  // Wrong answers are mixed in with good ones: index 7 where only 0 to 2 are listed, an end time
  // of 8:00 after a start at 09:00, a maximum of 1 below the minimum of 2, and an end date one day
  // before the start. The second recurring schedule has none and shows that equal counts, 1 and 1,
  // are accepted.
  const test_support::ProcessResult result = Create(
      "y\n"
      "+5:30\n7\n2\n"
      "y\n09:00\n8:00\n18:00\n2\n1\n5\n1 , 3,4\n"
      "y\n22:00\n23:59\n1\n1\n7\n"
      "n\n"
      "y\n2024-02-29\n23:59\n2024-02-28\n2024-02-29\n23:59\n2024-03-01\n0:00\n2\n2\n"
      "n\n" +
      SavePath() + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // Asked after each recurring schedule; the first one is offered with "a" in place of "another",
  // so the two texts cannot share a constant.
  const std::string recurring = "Do you want to add another recurring schedule?(y/n, default: n)";
  const std::string minCount = "Default minimum instance Count(>=1)";
  const std::string maxCount = "Allowable maximum instance count(>=1)";
  // The transcript is compared to its very end, so nothing may follow the question for the file
  // name when the policy goes to a file.
  EXPECT_EQ(
      FromSchedules(result),
      ask("Do you want to set schedules?(y/n, default: n)", "y") +
          ask("Please specify your timezone offset in [+/-]hh:mm", "+5:30") +
          "Index   Time Zone   \n"
          "0       (GMT +05:30) Asia/Calcutta   \n"
          "1       (GMT +05:30) Asia/Colombo   \n"
          "2       (GMT +05:30) Asia/Kolkata   \n" +
          ask("Select the timezone", "7") + "Invalid index. Please try again.\n" +
          ask("Select the timezone", "2") +
          ask("Do you want to add a recurring schedule?(y/n, default: n)", "y") +
          ask("Start time('hh:mm')", "09:00") + ask("End time('hh:mm')", "8:00") +
          "Incorrect input. End time should be after start time. Please try again.\n" +
          ask("End time('hh:mm')", "18:00") + ask(minCount, "2") + ask(maxCount, "1") +
          "Incorrect input. Maximum instance count should be larger than or equal to minimum "
          "instance count. Please try again.\n" +
          ask(maxCount, "5") + ask("Repeat on days of the week(e.g. '1,3,4')", "1 , 3,4") +
          ask(recurring, "y") + ask("Start time('hh:mm')", "22:00") +
          ask("End time('hh:mm')", "23:59") + ask(minCount, "1") + ask(maxCount, "1") +
          ask("Repeat on days of the week(e.g. '1,3,4')", "7") + ask(recurring, "n") +
          ask("Do you want to add a specific date?(y/n, default: n)", "y") +
          ask("Start date('YYYY-MM-DD')", "2024-02-29") + ask("Start time('hh:mm')", "23:59") +
          ask("End date('YYYY-MM-DD')", "2024-02-28") +
          "Incorrect input. End date cannot be earlier than start date. Please try again.\n" +
          ask("End date('YYYY-MM-DD')", "2024-02-29") + ask("End time('hh:mm')", "23:59") +
          "Incocrrect input. Start date time should be earlier than end date time. Please try "
          "again.\n" +
          ask("End date('YYYY-MM-DD')", "2024-03-01") + ask("End time('hh:mm')", "0:00") +
          ask(minCount, "2") + ask(maxCount, "2") +
          ask("Do you want to add another specific date?(y/n, default: n)", "n") +
          "Policy is created successfully.\n" +
          ask("Save the policy file (or empty to print to console)", SavePath()));

  const std::string saved = config_.ReadFile("policy.json");
  // Searching with the leading tab finds the member at the top level of the document; what comes
  // before it belongs to the scaling rule and is not checked here.
  const std::size_t at = saved.find("\t\"schedules\": ");
  ASSERT_NE(at, std::string::npos) << saved;
  // Compared up to the end of the file, so schedules must be the last member and no line break may
  // follow the closing brace. The days typed as "1 , 3,4" lose their blanks and are stored as a
  // string that itself holds a JSON array, hence the doubled escapes. Times stay as typed: "0:00"
  // gains no leading zero.
  EXPECT_EQ(saved.substr(at),
            "\t\"schedules\": {\n"
            "\t\t\"timezone\": \"(GMT +05:30) Asia/Kolkata\",\n"
            "\t\t\"recurringSchedule\": [\n"
            "\t\t\t{\n"
            "\t\t\t\t\"type\": \"RECURRING\",\n"
            "\t\t\t\t\"minInstCount\": 2,\n"
            "\t\t\t\t\"maxInstCount\": 5,\n"
            "\t\t\t\t\"repeatOn\": \"[\\\"1\\\",\\\"3\\\",\\\"4\\\"]\",\n"
            "\t\t\t\t\"startTime\": \"09:00\",\n"
            "\t\t\t\t\"endTime\": \"18:00\",\n"
            "\t\t\t\t\"timeZone\": \"\"\n"
            "\t\t\t},\n"
            "\t\t\t{\n"
            "\t\t\t\t\"type\": \"RECURRING\",\n"
            "\t\t\t\t\"minInstCount\": 1,\n"
            "\t\t\t\t\"maxInstCount\": 1,\n"
            "\t\t\t\t\"repeatOn\": \"[\\\"7\\\"]\",\n"
            "\t\t\t\t\"startTime\": \"22:00\",\n"
            "\t\t\t\t\"endTime\": \"23:59\",\n"
            "\t\t\t\t\"timeZone\": \"\"\n"
            "\t\t\t}\n"
            "\t\t],\n"
            "\t\t\"specificDate\": [\n"
            "\t\t\t{\n"
            "\t\t\t\t\"type\": \"SPECIFICDATE\",\n"
            "\t\t\t\t\"minInstCount\": 2,\n"
            "\t\t\t\t\"maxInstCount\": 2,\n"
            "\t\t\t\t\"startDate\": \"2024-02-29\",\n"
            "\t\t\t\t\"startTime\": \"23:59\",\n"
            "\t\t\t\t\"endDate\": \"2024-03-01\",\n"
            "\t\t\t\t\"endTime\": \"0:00\",\n"
            "\t\t\t\t\"timeZone\": \"\"\n"
            "\t\t\t}\n"
            "\t\t]\n"
            "\t}\n"
            "}");
}

TEST_F(CreateSchedulesProcessTest, OnlySpecificDatesWriteNoRecurringList) {
  // The empty answers take defaults: the first declines recurring schedules, the next to last
  // declines another date, and the last one prints the policy to the console, which is why the
  // block is looked for in the output and not in a file. The end, 10:01, is one minute after the
  // start, the smallest gap there can be.
  const test_support::ProcessResult result =
      Create("y\n-3:00\n0\n\ny\n2024-05-01\n10:00\n2024-05-01\n10:01\n1\n1\n\n\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  const std::size_t at = result.out.find("\t\"schedules\": ");
  ASSERT_NE(at, std::string::npos) << result.out;
  // The chosen label keeps its trailing blank.
  const std::string expected =
      "\t\"schedules\": {\n"
      "\t\t\"timezone\": \"(GMT -03:00) America/Araguaina \",\n"
      "\t\t\"recurringSchedule\": null,\n"
      "\t\t\"specificDate\": [\n";
  // Only the opening of the block is compared, as the date entry and the rest of the policy follow
  // it.
  EXPECT_EQ(result.out.substr(at, expected.size()), expected);
}

// An end not after the start asks only the end time again while a later
// time exists on the end date; after a start at 23:59 the end date comes
// first (shown in RecurringScheduleAndSpecificDateSavedToAFile).
TEST_F(CreateSchedulesProcessTest, EndBeforeStartOnTheSameDateAsksOnlyTheEndTime) {
  // The start is 10:00, so 09:00 is refused for being earlier and 10:00 for being equal; 10:01 is
  // the first end that passes.
  const test_support::ProcessResult result =
      Create("y\n+14:00\n0\nn\ny\n2024-05-01\n10:00\n2024-05-01\n09:00\n10:00\n10:01\n1\n1\nn\n\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  const std::string complaint =
      "Incocrrect input. Start date time should be earlier than end date time. Please try "
      "again.\n";
  // One unbroken piece, from the end date to the minimum count: had the date been asked again
  // after either complaint, the text would not be found.
  const std::string expected =
      ask("End date('YYYY-MM-DD')", "2024-05-01") + ask("End time('hh:mm')", "09:00") + complaint +
      ask("End time('hh:mm')", "10:00") + complaint + ask("End time('hh:mm')", "10:01") +
      ask("Default minimum instance Count(>=1)", "1");
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\t\t\t\t\"endDate\": \"2024-05-01\",\n"
                            "\t\t\t\t\"endTime\": \"10:01\",\n"),
            std::string::npos);
}

// Each family of schedule questions explains a bad answer and asks again;
// the run then ends with the input, saving nothing.
TEST_F(CreateSchedulesProcessTest, InvalidAnswersAreExplainedAndAskedAgain) {
  const std::string offsetQuestion = "Please specify your timezone offset in [+/-]hh:mm> ";
  const std::string notFound = "Cannot find corresponding timezones. Please try again.\n";
  const std::string badTime = "Invalid input. Expected format is 'hh:mm'.\n";
  const std::string badDate = "Invalid input. Expected format is 'YYYY-MM-DD'.\n";
  const std::string badDays =
      "Invalid input. The expected format is '1,3,4...' with maximum 7 single digits each of "
      "which is within the range [1-7] and separated by comma.\n";
  // A family is one question reached by `before` and then given only bad answers, so the dialogue
  // never gets past it.
  struct Case {
    std::string family;
    std::vector<std::string> before;  // answers that lead to the question
    std::string question;
    std::vector<std::pair<std::string, std::string>> answers;  // answer, complaint
  };
  // Answers yes to schedules, gives an offset, takes the first zone listed and says yes to a
  // recurring schedule. The variant below declines that and accepts a specific date instead.
  const std::vector<std::string> toRecurring = {"y", "+14:00", "0", "y"};
  const std::vector<std::string> toSpecific = {"y", "+14:00", "0", "n", "y"};
  // The offsets fail at different stages: "+5:45:00" and "5.30" have the wrong shape, 15 hours and
  // 60 minutes are out of range, and "-3:30" and "-0:30" pass both range checks but match no zone.
  // Times need two digits for the minutes, and an empty answer is refused because these questions
  // have no default. The dates are refused for a 29 February in a common year, a thirteenth month
  // and a year of two digits.
  const Case cases[] = {
      {"offset",
       {"y"},
       offsetQuestion,
       {{"+5:45:00", "Incorrect input.\n"},
        {"15:00", "Invalid offset in hours. The value should be between [-12, 14].\n"},
        {"5:60", "Invalid offset in minutes. The value should be between [0, 59].\n"},
        {"5.30", "Incorrect input.\n"},
        {"-3:30", notFound},
        {"-0:30", notFound}}},
      {"start time",
       toRecurring,
       "Start time('hh:mm')> ",
       {{"9:5", badTime}, {"24:00", badTime}, {"9.30", badTime}, {"", badTime}}},
      {"repeat on",
       [&] {
         // Extends the recurring path by start, end, minimum and maximum, the four questions that
         // stand between it and the days of the week.
         std::vector<std::string> answers = toRecurring;
         answers.insert(answers.end(), {"10:00", "11:00", "1", "1"});
         return answers;
       }(),
       "Repeat on days of the week(e.g. '1,3,4')> ",
       {{"0,1", badDays}, {"1,2,3,4,5,6,7,1", badDays}, {"1;3", badDays}, {"", badDays}}},
      {"start date",
       toSpecific,
       "Start date('YYYY-MM-DD')> ",
       {{"2023-02-29", badDate}, {"2024-13-01", badDate}, {"24-02-01", badDate}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    std::string answers;
    for (const std::string& answer : c.before) answers += answer + "\n";
    // Input and expected output grow side by side. The text starts with the question and each bad
    // answer adds itself, its complaint and the question once more, so it ends with a question
    // that has no answer left. For "9:5" that is the question, "9:5", the complaint and the
    // question again.
    std::string expected = c.question;
    for (const auto& [answer, complaint] : c.answers) {
      answers += answer + "\n";
      expected += answer + "\n" + complaint + c.question;
    }
    const test_support::ProcessResult result = Create(answers);
    // Running out of input is an error even though each bad answer on its own was only explained
    // and asked again.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "FAILED\nCould not read from input: EOF\n\n");
    // The question the input ended at has its line ended.
    EXPECT_TRUE(result.out.ends_with(expected + "\n")) << result.out;
  }
}

// A bad yes/no answer is asked again; only the end of input ends the run.
TEST_F(CreateSchedulesProcessTest, BadYesNoAnswerIsAskedAgainUntilTheInputEnds) {
  const std::string question = "Do you want to add a recurring schedule?(y/n, default: n)> ";
  const std::string complaint = "Please enter 'y', 'n', 'yes' or 'no'.\n";
  // The path is meant to look like an answer to the later file question, but the yes/no question
  // is still waiting and takes it, so it is refused just as "perhaps" is.
  const test_support::ProcessResult result = Create("y\n+14:00\n0\nperhaps\n" + SavePath() + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "FAILED\nCould not read from input: EOF\n\n");
  EXPECT_TRUE(result.out.ends_with(question + "perhaps\n" + complaint + question + SavePath() +
                                   "\n" + complaint + question + "\n"))
      << result.out;
  // Confirms that the path was read as a bad answer and not as a place to save to.
  EXPECT_FALSE(config_.Exists("policy.json"));
}

}  // namespace
