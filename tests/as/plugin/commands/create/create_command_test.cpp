/*
 * Tests the whole policy-create dialogue, from the instance counts through rules and schedules to
 * saving the document. Each test scripts the typed lines in a Console, runs createPolicy with
 * fixed defaults instead of a service call, and compares the transcript, the returned status or
 * the saved file. The number and order of scripted lines must match the questions exactly, because
 * one line too few ends the dialogue with a reading error. The last tests call encodePolicy and
 * expandHome directly.
 */
#include "as/plugin/commands/create/create_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "as/plugin/commands/create/test_console.h"
#include "support/temp_dir.h"

namespace as::plugin::commands::create {
namespace {

using create_test::Console;
using sdk::common::Result;

// The first field of each constraint is what an empty answer yields, so accepting every default
// gives a window of 300, a breach duration of 600, steps of 1 and cool-downs of 600 down and 300
// up. No threshold constraint is set here, so the 30 and 80 in the expected document do not come
// from this function. With one app type and one metric, 0 is the index that picks each.
models::DefaultValues oneMetric() {
  models::ValueConstraint constraint;
  constraint.StatWindow = "300,60,3600,seconds";
  constraint.BreachDuration = "600,60,3600,seconds";
  constraint.InstanceStepCountDown = "1,1,x";
  constraint.InstanceStepCountUp = "1,1,x";
  constraint.StepDownCoolDownSecs = "600,60,3600,seconds";
  constraint.StepUpCoolDownSecs = "300,60,3600,seconds";
  models::DefaultValues defaults;
  defaults.ValueConstraints = std::vector{constraint};
  defaults.AppTypeMetricMapping =
      models::MetricsByAppType{{"default", std::vector<std::string>{"Memory"}}};
  return defaults;
}

// Answers for one rule with every default when the maximum is above one:
// type, metric, two thresholds, two step counts, four timings, no other
// rule; then no schedules.
constexpr std::string_view kRuleAnswers = "0\n0\n\n\n\n\n\n\n\n\n\nn\n";

class CreateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }

  // The defaults are handed over as a callable that returns a Result, which is where a real fetch
  // could report failure; this one succeeds.
  sdk::common::Status create(Console& console) {
    return createPolicy(console.ui, [] { return Result<models::DefaultValues>(oneMetric()); });
  }
};

// The minimum is asked five times: 0, -3, abc and the empty line are refused, as this question has
// no default, and 2 is taken. The maximum 1 is then below 2, so only the maximum is asked again,
// and an equal 2 is accepted.
TEST_F(CreateCommandTest, InstanceCountsComplainAndAskAgain) {
  Console console("0\n-3\nabc\n\n2\n1\n2\n" + std::string(kRuleAnswers) + "\n");
  ASSERT_EQ(create(console), std::nullopt);
  const std::string transcript = console.Transcript();
  const std::string positive =
      "Incorrect input. The count must be a positive integer. Please try again.\n";
  const std::string minimum = "Default minimum instance Count(>=1)> ";
  const std::string maximum = "Allowable maximum instance count(>=1)> ";
  // The comparison stops where the trigger questions begin, so it covers the two counts alone.
  EXPECT_EQ(transcript.substr(0, transcript.find("Creating policy triggers")),
            "Creating a policy file from a series of Q&A...\n" + minimum + "0\n" + positive +
                minimum + "-3\n" + positive + minimum + "abc\n" + positive + minimum + "\n" +
                positive + minimum + "2\n" + maximum + "1\n" +
                "Incorrect input. Maximum instance count should be larger than or equal to "
                "minimum instance count. Please try again.\n" +
                maximum + "2\n");
}

// After the schedules question, the last empty line answers the save question and selects the
// console. The printed members are sorted by name, not in the order they were asked, and no
// schedules member appears when schedules are declined.
TEST_F(CreateCommandTest, EmptySaveAnswerPrintsTheDocumentAfterTwoLineBreaks) {
  Console console("1\n2\n" + std::string(kRuleAnswers) + "\n");
  ASSERT_EQ(create(console), std::nullopt);
  const std::string transcript = console.Transcript();
  const std::string tail = transcript.substr(transcript.find("Do you want to set schedules"));
  EXPECT_EQ(tail,
            "Do you want to set schedules?(y/n, default: n)> n\n"
            "Policy is created successfully.\n"
            "Save the policy file (or empty to print to console)> \n"
            "\n\n"
            "{\n"
            "\t\"instanceMaxCount\": 2,\n"
            "\t\"instanceMinCount\": 1,\n"
            "\t\"policyTriggers\": [\n"
            "\t\t{\n"
            "\t\t\t\"breachDuration\": 600,\n"
            "\t\t\t\"instanceStepCountDown\": 1,\n"
            "\t\t\t\"instanceStepCountUp\": 1,\n"
            "\t\t\t\"lowerThreshold\": 30,\n"
            "\t\t\t\"metricType\": \"Memory\",\n"
            "\t\t\t\"statWindow\": 300,\n"
            "\t\t\t\"stepDownCoolDownSecs\": 600,\n"
            "\t\t\t\"stepUpCoolDownSecs\": 300,\n"
            "\t\t\t\"upperThreshold\": 80\n"
            "\t\t}\n"
            "\t]\n"
            "}\n");
}

TEST_F(CreateCommandTest, SavesToTheTrimmedPathWithTheUsualPermissions) {
  test_support::TempDir dir;
  // A file created with mode 0666 under umask 027 ends up as 0640, the value checked below; with
  // another umask the expected bits would differ.
  const mode_t previous = umask(027);
  Console console("1\n2\n" + std::string(kRuleAnswers) + "  " + dir.Join("p.json") + " \t\n");
  sdk::common::Status error = create(console);
  // The umask belongs to the whole process, so it is restored before the first fatal check, which
  // could leave the test early.
  umask(previous);
  ASSERT_EQ(error, std::nullopt);
  EXPECT_TRUE(console.Transcript().ends_with(
      "Save the policy file (or empty to print to console)> " + dir.Join("p.json") + "\n"));
  const std::string saved = dir.ReadFile("p.json");
  EXPECT_TRUE(saved.starts_with("{\n\t\"instanceMaxCount\": 2,\n"));
  // The saved file ends at the closing brace, while the console form adds a line break.
  EXPECT_TRUE(saved.ends_with("\t]\n}"));
  struct stat info;
  ASSERT_EQ(stat(dir.Join("p.json").c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Three paths fail for different reasons: a missing directory, a path that is itself a directory,
// and another user's home. Each failure repeats just the save question, so the policy answers
// survive, and the fourth path receives the document.
TEST_F(CreateCommandTest, UnwritablePathIsExplainedAndTheSaveQuestionAskedAgain) {
  test_support::TempDir dir;
  const std::string save = "Save the policy file (or empty to print to console)> ";
  Console console("1\n2\n" + std::string(kRuleAnswers) + dir.Join("missing/p.json") + "\n" +
                  dir.Path() + "\n~nobody-here/p.json\n" + dir.Join("p.json") + "\n");
  ASSERT_EQ(create(console), std::nullopt);
  const std::string transcript = console.Transcript();
  EXPECT_EQ(transcript.substr(transcript.find(save)),
            save + dir.Join("missing/p.json") + "\n" + "Failed to save policy file '" +
                dir.Join("missing/p.json") + "'. Error: No such file or directory\n" + save +
                dir.Path() + "\n" + "Failed to save policy file '" + dir.Path() +
                "'. Error: Is a directory\n" + save + "~nobody-here/p.json\n" +
                "Failed to save policy file '~nobody-here/p.json'. Error: cannot expand "
                "user-specific home dir\n" +
                save + dir.Join("p.json") + "\n");
  EXPECT_TRUE(dir.ReadFile("p.json").starts_with("{\n\t\"instanceMaxCount\": 2,\n"));
}

// The full script has 14 lines: two counts, two indexes, eight defaults, an empty line declining
// another rule, and n for schedules. The loop therefore stops at 13 lines, where the schedules
// question is still unanswered.
TEST_F(CreateCommandTest, InputEndingMidDialogueWritesNothing) {
  // Every prefix of a full dialogue ends with the reading error.
  const std::string answers = "1\n2\n" + std::string(kRuleAnswers);
  for (std::size_t lines = 0; lines < 14; ++lines) {
    std::string prefix;
    std::size_t at = 0;
    // Each step moves just past the next line break, so the prefix holds whole lines; with lines
    // at 0 it stays empty.
    for (std::size_t i = 0; i < lines; ++i) at = answers.find('\n', at) + 1;
    prefix = answers.substr(0, at);
    SCOPED_TRACE(prefix);
    Console console(prefix);
    sdk::common::Status error = create(console);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Message(), "Could not read from input: EOF");
    EXPECT_EQ(console.Transcript().find("Policy is created successfully."), std::string::npos);
  }
}

// A typo repeats only its own question. Both yes/no questions get one here, and the maximum of 2
// typed at the start must still reach the document.
TEST_F(CreateCommandTest, TypoAtAYesNoQuestionIsAskedAgainAndKeepsTheAnswers) {
  Console console("1\n2\n0\n0\n\n\n\n\n\n\n\n\nperhaps\nn\nnope\nn\n\n");
  ASSERT_EQ(create(console), std::nullopt);
  const std::string complaint = "Please enter 'y', 'n', 'yes' or 'no'.\n";
  const std::string another = "Do you want to add another policy trigger?(y/n, default: n)> ";
  const std::string schedules = "Do you want to set schedules?(y/n, default: n)> ";
  EXPECT_NE(console.Transcript().find(another + "perhaps\n" + complaint + another + "n\n" +
                                      schedules + "nope\n" + complaint + schedules + "n\n" +
                                      "Policy is created successfully.\n"),
            std::string::npos)
      << console.Transcript();
  EXPECT_NE(console.Transcript().find("\t\"instanceMaxCount\": 2,\n"), std::string::npos);
}

TEST_F(CreateCommandTest, ScheduleBlockKeepsItsOwnMemberOrderAfterTheSortedMembers) {
  PolicyDraft policy;
  policy.members["instanceMinCount"] = 1;
  policy.members["zzz"] = "<&>";
  models::Schedules schedules;
  schedules.Timezone = "(GMT -03:00) America/Araguaina ";
  schedules.RecurringSchedule =
      std::vector<models::RecurringSchedule>{{"RECURRING", 1, 2, R"(["1"])", "9:00", "10:00", ""}};
  policy.schedules = schedules;
  EXPECT_EQ(encodePolicy(policy),
            "{\n"
            "\t\"instanceMinCount\": 1,\n"
            "\t\"schedules\": {\n"
            "\t\t\"timezone\": \"(GMT -03:00) America/Araguaina \",\n"
            "\t\t\"recurringSchedule\": [\n"
            "\t\t\t{\n"
            "\t\t\t\t\"type\": \"RECURRING\",\n"
            "\t\t\t\t\"minInstCount\": 1,\n"
            "\t\t\t\t\"maxInstCount\": 2,\n"
            "\t\t\t\t\"repeatOn\": \"[\\\"1\\\"]\",\n"
            "\t\t\t\t\"startTime\": \"9:00\",\n"
            "\t\t\t\t\"endTime\": \"10:00\",\n"
            "\t\t\t\t\"timeZone\": \"\"\n"
            "\t\t\t}\n"
            "\t\t],\n"
            "\t\t\"specificDate\": null\n"
            "\t},\n"
            "\t\"zzz\": \"\\u003c\\u0026\\u003e\"\n"
            "}");
}

// Only a leading tilde is expanded: "/tmp/~/p.json" stays as it is, "~" alone becomes the home
// directory, and "~bob" is an error, not a literal file name.
TEST_F(CreateCommandTest, HomeExpansion) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr) << "the tests need HOME";
  const std::string base = home;
  struct Case {
    std::string path;
    std::string expanded;  // empty: the error below
    std::string error;
  };
  const Case cases[] = {
      {"p.json", "p.json", ""},
      {"/tmp/~/p.json", "/tmp/~/p.json", ""},
      {"~/p.json", base + "/p.json", ""},
      {"~", base, ""},
      {"~bob/p.json", "", "cannot expand user-specific home dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Result<std::string> expanded = expandHome(c.path);
    if (c.error.empty()) {
      ASSERT_TRUE(expanded.has_value());
      EXPECT_EQ(*expanded, c.expanded);
    } else {
      ASSERT_FALSE(expanded.has_value());
      EXPECT_EQ(expanded.error().Message(), c.error);
    }
  }
}

}  // namespace
}  // namespace as::plugin::commands::create
