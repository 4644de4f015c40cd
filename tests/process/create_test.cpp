// policy-create driven through the executable: piped answers, default values
// from an HTTPS server on 127.0.0.1, the transcript and the saved file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_config.h"
#include "support/loopback_https_server.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

// Runs policy-create as a child process, pipes a whole dialogue into it and checks exit status,
// stderr, transcript and saved file. The fixture serves the default values below from a loopback
// server and gives the program a temporary directory for its login and HOME. Answers are consumed
// strictly in order: counts, application type, metric, thresholds, adjustments with their steps,
// four timings, further rules, schedules, save path. An empty line takes the default where the
// question has one. A question added, dropped or moved therefore shifts the answers that follow
// it.
constexpr std::string_view kDefaults = R"({
  "policyTriggers": [{
    "statWindow": "300,60,3600,seconds",
    "breachDuration": "600,60,3600,seconds",
    "instanceStepCountDown": "1,1,x,instance(s)/percent",
    "instanceStepCountUp": "2,1,x,instance(s)/percent",
    "stepDownCoolDownSecs": "600,60,3600,seconds",
    "stepUpCoolDownSecs": "300,60,3600,seconds",
    "thresholds": {"Memory": {"lowerThreshold": "30,1,100,%", "upperThreshold": "80,1,100,%"}},
    "scaleInAdjustment": "changeCapacity",
    "scaleOutAdjustment": "changeCapacity"
  }],
  "AppType-Metric-Mapping": {"Java": ["Memory", "JVMHeapUsage"], "default": ["Memory", "Throughput"]}
})";

class CreateProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::HostLogin login;
    login.locale = "en_US";
    login.sslDisabled = true;
    login.cfApiEndpoint = server_.Url();
    test_support::WriteHostConfig(config_.Path(), login);
    // A constraint reads as default, minimum, maximum and unit: "300,60,3600,seconds" becomes
    // "[60...3600] seconds, default: 300 seconds" in the transcript. Where the maximum is x, the
    // step questions take their limit from the adjustment type and the maximum instance count. The
    // reply is not tied to a path, so ExpectDefaultValuesRead has to check which one was asked
    // for.
    server_.Reply(200, std::string(kDefaults));
  }

  // The answers are the whole of stdin: once they run out the program meets end of input, which
  // several tests use on purpose. The variables are assigned after HostEnvironment so that they
  // replace whatever it put under the same names. Colours are off by default, which lets the
  // transcripts be compared as plain text.
  test_support::ProcessResult Create(std::string answers, bool colours = false) {
    test_support::ProcessOptions options;
    options.args = {"policy-create"};
    options.env = test_support::HostEnvironment(config_.Path());
    options.env["AS_SERVER"] = server_.Url();
    options.env["ORVANECLOUD_COLOR"] = colours ? "true" : "false";
    options.env["LANG"] = "C";
    options.stdinText = std::move(answers);
    return test_support::RunAutoScaling(options);
  }

  // The one request every dialogue that gets past the counts makes.
  void ExpectDefaultValuesRead() {
    // Call it after the process has ended, when the log is complete. The count is an ASSERT
    // because requests[0] needs an element; a failure there leaves this helper only, and the
    // calling test goes on.
    std::vector<test_support::RecordedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/settings/policy/default");
  }

  // Its address is both the login's API endpoint and AS_SERVER, so a stray request to either one
  // would show up in the count of ExpectDefaultValuesRead.
  test_support::LoopbackHttpsServer server_;
  test_support::TempDir config_;  // also HOME
};

// Shown twice per rule, for scaling in and then for scaling out. Answer 0 is saved as
// changeCapacity and 1 as changePercentage.
const std::string kAdjustmentList =
    "[0] Change by Capacity\n"
    "[1] Change by Percentage\n"
    "Choose one of the adjustment types above:> ";

TEST_F(CreateProcessTest, OneRulePrintedToTheConsole) {
  // Limits 2 and 4, other application, Throughput, thresholds 40 and 90, in by capacity with the
  // default step, out by 150 percent, four default timings, no further rule, no schedules, and an
  // empty path that prints the policy.
  test_support::ProcessResult result = Create("2\n4\n1\n1\n40\n90\n0\n\n1\n150\n\n\n\n\nn\n\n\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // The program echoes each answer, so piped input still gives a readable transcript. Ranges
  // follow earlier answers: a lower threshold of 40 moves the upper range to 41...100, and a
  // maximum of 4 limits a capacity step to 1...3. A percentage step has no upper limit and no
  // default. Throughput has no entry under "thresholds", yet is offered 1...100 with defaults 30
  // and 80, and no unit. Declining schedules leaves the "schedules" key out altogether.
  EXPECT_EQ(result.out,
            "Creating a policy file from a series of Q&A...\n"
            "Default minimum instance Count(>=1)> 2\n"
            "Allowable maximum instance count(>=1)> 4\n"
            "Creating policy triggers...\n"
            "\nPlease specify your application runtime:\n"
            "[0] VELMORA FOR JAVA\n"
            "[1] Other Application\n"
            "Choose one of the application types above:> 1\n"
            "\nPlease select a metric type:\n"
            "[0] Memory\n"
            "[1] Throughput\n"
            "Choose one of the metric types above:> 1\n"
            "Lower threshold to trigger scaling in([1...100], default: 30)> 40\n"
            "Upper threshold to trigger scaling out([41...100], default: 80)> 90\n"
            "\nPlease specify your adjustment in type:\n" +
                kAdjustmentList + "0\n" +
                "Number of instance to reduce per scaling in([1...3] instance(s), default: 1 "
                "instance(s))> \n"
                "\nPlease specify your adjustment out type:\n" +
                kAdjustmentList + "1\n" +
                "Number of instance percentage to increase per scaling out(>=1 percent)> 150\n"
                "Statistic window in seconds([60...3600] seconds, default: 300 seconds)> \n"
                "Breach duration in seconds([60...3600] seconds, default: 600 seconds)> \n"
                "Cooldown period in seconds for scaling in([60...3600] seconds, default: 600 "
                "seconds)> \n"
                "Cooldown period in seconds for scaling out([60...3600] seconds, default: 300 "
                "seconds)> \n"
                "Do you want to add another policy trigger?(y/n, default: n)> n\n"
                "Do you want to set schedules?(y/n, default: n)> \n"
                "Policy is created successfully.\n"
                "Save the policy file (or empty to print to console)> \n"
                "\n\n"
                "{\n"
                "\t\"instanceMaxCount\": 4,\n"
                "\t\"instanceMinCount\": 2,\n"
                "\t\"policyTriggers\": [\n"
                "\t\t{\n"
                "\t\t\t\"breachDuration\": 600,\n"
                "\t\t\t\"instanceStepCountDown\": 1,\n"
                "\t\t\t\"instanceStepCountUp\": 150,\n"
                "\t\t\t\"lowerThreshold\": 40,\n"
                "\t\t\t\"metricType\": \"Throughput\",\n"
                "\t\t\t\"scaleInAdjustment\": \"changeCapacity\",\n"
                "\t\t\t\"scaleOutAdjustment\": \"changePercentage\",\n"
                "\t\t\t\"statWindow\": 300,\n"
                "\t\t\t\"stepDownCoolDownSecs\": 600,\n"
                "\t\t\t\"stepUpCoolDownSecs\": 300,\n"
                "\t\t\t\"upperThreshold\": 90\n"
                "\t\t}\n"
                "\t]\n"
                "}\n");
  ExpectDefaultValuesRead();
}

TEST_F(CreateProcessTest, TwoRulesAndSchedulesSavedUnderHome) {
  // The application type is asked once, so the second rule starts at its metric. With a maximum of
  // 3, the default step of 2 in the first rule and the typed 2 in the second are both the largest
  // capacity step allowed. In the schedules, "+1:00" narrows the time zones and 28 picks one from
  // the list offered.
  const std::string answers =
      "1\n3\n"
      // Java, Memory with the service's thresholds, scaling in by percentage.
      "0\n0\n\n\n1\n25\n0\n\n\n\n\n\ny\n"
      // JVMHeapUsage, scaling out by percentage.
      "1\n\n\n0\n2\n1\n50\n\n\n\n\nn\n"
      // London, a recurring schedule and a specific date.
      "y\n+1:00\n28\n"
      "y\n9:00\n17:30\n1\n3\n1, 3,5\nn\n"
      "y\n2024-02-29\n08:00\n2024-03-01\n20:00\n2\n4\nn\n"
      "  ~/p.json  \n";
  test_support::ProcessResult result = Create(answers);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // The echo shows the path without its surrounding blanks and with the tilde as typed. Nothing
  // follows it, so a saved policy is not printed as well.
  EXPECT_TRUE(
      result.out.ends_with("Policy is created successfully.\n"
                           "Save the policy file (or empty to print to console)> ~/p.json\n"));
  // Finding the file here proves that "~" was expanded to HOME. Unlike the console output, it has
  // no newline after the last brace. "1, 3,5" is saved as a string that itself holds a JSON array,
  // without the blank, and "9:00" stays as typed. The specific date keeps its maximum of 4
  // although the policy's own is 3.
  EXPECT_EQ(config_.ReadFile("p.json"),
            "{\n"
            "\t\"instanceMaxCount\": 3,\n"
            "\t\"instanceMinCount\": 1,\n"
            "\t\"policyTriggers\": [\n"
            "\t\t{\n"
            "\t\t\t\"breachDuration\": 600,\n"
            "\t\t\t\"instanceStepCountDown\": 25,\n"
            "\t\t\t\"instanceStepCountUp\": 2,\n"
            "\t\t\t\"lowerThreshold\": 30,\n"
            "\t\t\t\"metricType\": \"Memory\",\n"
            "\t\t\t\"scaleInAdjustment\": \"changePercentage\",\n"
            "\t\t\t\"scaleOutAdjustment\": \"changeCapacity\",\n"
            "\t\t\t\"statWindow\": 300,\n"
            "\t\t\t\"stepDownCoolDownSecs\": 600,\n"
            "\t\t\t\"stepUpCoolDownSecs\": 300,\n"
            "\t\t\t\"upperThreshold\": 80\n"
            "\t\t},\n"
            "\t\t{\n"
            "\t\t\t\"breachDuration\": 600,\n"
            "\t\t\t\"instanceStepCountDown\": 2,\n"
            "\t\t\t\"instanceStepCountUp\": 50,\n"
            "\t\t\t\"lowerThreshold\": 30,\n"
            "\t\t\t\"metricType\": \"JVMHeapUsage\",\n"
            "\t\t\t\"scaleInAdjustment\": \"changeCapacity\",\n"
            "\t\t\t\"scaleOutAdjustment\": \"changePercentage\",\n"
            "\t\t\t\"statWindow\": 300,\n"
            "\t\t\t\"stepDownCoolDownSecs\": 600,\n"
            "\t\t\t\"stepUpCoolDownSecs\": 300,\n"
            "\t\t\t\"upperThreshold\": 80\n"
            "\t\t}\n"
            "\t],\n"
            "\t\"schedules\": {\n"
            "\t\t\"timezone\": \"(GMT +01:00) Europe/London\",\n"
            "\t\t\"recurringSchedule\": [\n"
            "\t\t\t{\n"
            "\t\t\t\t\"type\": \"RECURRING\",\n"
            "\t\t\t\t\"minInstCount\": 1,\n"
            "\t\t\t\t\"maxInstCount\": 3,\n"
            "\t\t\t\t\"repeatOn\": \"[\\\"1\\\",\\\"3\\\",\\\"5\\\"]\",\n"
            "\t\t\t\t\"startTime\": \"9:00\",\n"
            "\t\t\t\t\"endTime\": \"17:30\",\n"
            "\t\t\t\t\"timeZone\": \"\"\n"
            "\t\t\t}\n"
            "\t\t],\n"
            "\t\t\"specificDate\": [\n"
            "\t\t\t{\n"
            "\t\t\t\t\"type\": \"SPECIFICDATE\",\n"
            "\t\t\t\t\"minInstCount\": 2,\n"
            "\t\t\t\t\"maxInstCount\": 4,\n"
            "\t\t\t\t\"startDate\": \"2024-02-29\",\n"
            "\t\t\t\t\"startTime\": \"08:00\",\n"
            "\t\t\t\t\"endDate\": \"2024-03-01\",\n"
            "\t\t\t\t\"endTime\": \"20:00\",\n"
            "\t\t\t\t\"timeZone\": \"\"\n"
            "\t\t\t}\n"
            "\t\t]\n"
            "\t}\n"
            "}");
  // Still a single request after two rules: the default values are fetched once per run, not once
  // per rule.
  ExpectDefaultValuesRead();
}

TEST_F(CreateProcessTest, MaximumOfOneAsksNoStepCounts) {
  // A capacity step ranges from 1 to the maximum less one, which for a maximum of 1 leaves nothing
  // to choose. Both steps are then 1 without a question, even though the service's default for
  // scaling out is 2. The two zeros are thus followed directly by seven empty answers: four
  // timings, further rule, schedules and save path.
  test_support::ProcessResult result = Create("1\n1\n0\n0\n\n\n0\n0\n\n\n\n\n\n\n\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.find("Number of instance"), std::string::npos);
  EXPECT_NE(result.out.find("\t\t\t\"instanceStepCountDown\": 1,\n"
                            "\t\t\t\"instanceStepCountUp\": 1,\n"),
            std::string::npos);
}

// Each family of questions explains a bad answer and asks again; the
// dialogue then ends with the input.
TEST_F(CreateProcessTest, InvalidAnswersAreExplainedAndAskedAgain) {
  // The counts have no default, so an empty line is as wrong as 0, -3, abc or 1.5 and gets the
  // same text.
  const std::string positive =
      "Incorrect input. The count must be a positive integer. Please try again.\n";
  struct Case {
    std::string family;
    std::string answers;
    std::string question;
    std::vector<std::string> complaints;  // one per bad answer, in order
  };
  // The answers start with the valid ones needed to reach the question under test. In "upper
  // bound" the first 90 is the lower threshold, which makes the range 91...100; the default of 80
  // falls outside it and is not offered, and the second 90 is refused. In "step count" a maximum
  // of 5 allows 1...4, so 5 and 0 fail on either side.
  const Case cases[] = {
      {"minimum count",
       "0\n-3\nabc\n\n1.5\n",
       "Default minimum instance Count(>=1)> ",
       {positive, positive, positive, positive, positive}},
      {"maximum count",
       "3\n0\nx\n2\n",
       "Allowable maximum instance count(>=1)> ",
       {positive, positive,
        "Incorrect input. Maximum instance count should be larger than or equal to minimum "
        "instance count. Please try again.\n"}},
      {"type index", "1\n1\n2\n-1\nJava\n",
       "\nPlease specify your application runtime:\n[0] VELMORA FOR JAVA\n[1] Other "
       "Application\nChoose one of the application types above:> ",
       std::vector<std::string>(
           3, "Incorrect input. The index must be between 0 and 1. Please try again.\n")},
      {"lower bound",
       "1\n1\n0\n0\n0\n101\n5x\n",
       "Lower threshold to trigger scaling in([1...100]%, default: 30%)> ",
       {"Incorrect input. The input must be larger than or equal to 1%. Please try again.\n",
        "Incorrect input. The input must be smaller than or equal to 100%. Please try again.\n",
        "Incorrect input. The input must be an integer. Please try again.\n"}},
      {"upper bound",
       "1\n1\n0\n0\n90\n90\n",
       "Upper threshold to trigger scaling out([91...100]%)> ",
       {"Incorrect input. The input must be larger than or equal to 91%. Please try again.\n"}},
      {"step count",
       "1\n5\n0\n0\n\n\n0\n5\n0\n",
       "Number of instance to reduce per scaling in([1...4] instance(s), default: 1 "
       "instance(s))> ",
       {"Incorrect input. The input must be smaller than or equal to 4 instance(s). Please try "
        "again.\n",
        "Incorrect input. The input must be larger than or equal to 1 instance(s). Please try "
        "again.\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    test_support::ProcessResult result = Create(c.answers);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "FAILED\nCould not read from input: EOF\n\n");
    // The search resumes behind the previous complaint, so identical texts must occur once per bad
    // answer and in order. After each one the question has to follow at once, with nothing between
    // them.
    std::size_t at = 0;
    for (const std::string& complaint : c.complaints) {
      at = result.out.find(complaint, at);
      ASSERT_NE(at, std::string::npos) << result.out;
      at += complaint.size();
      EXPECT_EQ(result.out.compare(at, c.question.size(), c.question), 0) << result.out;
    }
    // The last prompt gets no answer, only the newline written when the input ends.
    EXPECT_TRUE(result.out.ends_with(c.question + "\n")) << result.out;
  }
}

TEST_F(CreateProcessTest, InputEndingMidDialogueFailsAndWritesNothing) {
  // The final 50 has no newline and does not count as an answer: the transcript ends at the bare
  // lower threshold question, without an echo of it.
  test_support::ProcessResult result = Create("1\n2\n0\n0\n50");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "FAILED\nCould not read from input: EOF\n\n");
  EXPECT_TRUE(
      result.out.ends_with("Lower threshold to trigger scaling in([1...100]%, default: 30%)> \n"));
}

// A typo at a yes/no question costs none of the answers given before it.
TEST_F(CreateProcessTest, TypoAtAYesNoQuestionIsExplainedInRedAndAskedAgain) {
  // With a maximum of 1 no steps are asked, so the four empty lines after the zeros are the
  // timings. "maybe" is then corrected to n, and "yep" to an empty line, which takes the default
  // of n.
  test_support::ProcessResult result =
      Create("1\n1\n0\n0\n\n\n0\n0\n\n\n\n\nmaybe\nn\nyep\n\n~/p.json\n", true);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // ANSI sequences: 36;1 is bold cyan for the prompt mark and 31;1 bold red for the complaint,
  // each followed by a reset.
  const std::string marker = "\x1b[36;1m>\x1b[0m ";
  const std::string complaint = "\x1b[31;1mPlease enter 'y', 'n', 'yes' or 'no'.\x1b[0m\n";
  const std::string another =
      "Do you want to add another policy trigger?(y/n, default: n)" + marker;
  const std::string schedules = "Do you want to set schedules?(y/n, default: n)" + marker;
  EXPECT_TRUE(result.out.ends_with(another + "maybe\n" + complaint + another + "n\n" + schedules +
                                   "yep\n" + complaint + schedules + "\n" +
                                   "Policy is created successfully.\n"
                                   "Save the policy file (or empty to print to console)" +
                                   marker + "~/p.json\n"))
      << result.out;
  // The count from the start of the dialogue is in the file, so asking again did not restart or
  // lose anything.
  EXPECT_TRUE(config_.ReadFile("p.json").starts_with("{\n\t\"instanceMaxCount\": 1,\n"));
}

// A save path that cannot be written costs nothing: the reason on one line,
// then the save question again; an empty answer still prints the policy.
TEST_F(CreateProcessTest, UnwritableSavePathIsExplainedAndAskedAgain) {
  // Three paths fail for different reasons: the parent directory does not exist, the path is
  // itself a directory, and the home of a named user is not expanded. The empty line after them
  // prints the policy.
  const std::string missing = config_.Join("missing/p.json");
  test_support::ProcessResult result = Create("1\n1\n0\n0\n\n\n0\n0\n\n\n\n\n\n\n" + missing +
                                              "\n" + config_.Path() + "\n~nobody-here/p.json\n\n");
  // Refused paths are reported in the transcript on stdout. They are not failures of the command,
  // which still exits with 0.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  const std::string save = "Save the policy file (or empty to print to console)> ";
  const std::string expected =
      "Policy is created successfully.\n" + save + missing + "\n" + "Failed to save policy file '" +
      missing + "'. Error: No such file or directory\n" + save + config_.Path() + "\n" +
      "Failed to save policy file '" + config_.Path() + "'. Error: Is a directory\n" + save +
      "~nobody-here/p.json\n" +
      "Failed to save policy file '~nobody-here/p.json'. Error: cannot expand user-specific home "
      "dir\n" +
      save + "\n\n\n{\n\t\"instanceMaxCount\": 1,\n";
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with("\t]\n}\n"));
  // Saving does not create absent parent directories.
  EXPECT_FALSE(config_.Exists("missing"));
}

// A type whose metric list is null has no list of its own and offers those
// of "default"; only an empty list (or none for "default" either) ends the
// command.
TEST_F(CreateProcessTest, NullMetricListFallsBackToTheListOfDefault) {
  // The error names the type the user chose, also in the case where it is the list of "default"
  // that is absent.
  const std::string noMetrics =
      "FAILED\nInvalid default values from server side: no metric types for application type "
      "Java.\n\n";
  // An empty err marks the case that has to succeed.
  struct Case {
    std::string mapping;
    std::string err;
  };
  const Case cases[] = {
      {R"({"Java": null, "default": ["Memory", "Throughput"]})", ""},
      {R"({"Java": [], "default": ["Memory", "Throughput"]})", noMetrics},
      {R"({"Java": null})", noMetrics},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapping);
    std::string defaults(kDefaults);
    // Swaps the whole mapping object, from its opening brace to the first closing one. This relies
    // on the mapping holding only arrays, with no nested object whose brace would end the search
    // early.
    const std::size_t at = defaults.find("{\"Java\"");
    defaults.replace(at, defaults.find('}', at) + 1 - at, c.mapping);
    // The handler captures the text by value because it stays installed after this iteration's
    // string is gone.
    server_.Handle([defaults](const test_support::RecordedRequest&) {
      test_support::ScriptedReply reply;
      reply.body = defaults;
      return reply;
    });
    // Metric 1 tells the lists apart: it is Throughput in the list of "default" but would be
    // JVMHeapUsage in Java's usual one.
    test_support::ProcessResult result = Create("1\n1\n0\n1\n\n\n0\n0\n\n\n\n\n\n\n\n");
    EXPECT_EQ(result.err, c.err);
    // The command stops right after the type is chosen, before a metric question is printed.
    if (!c.err.empty()) {
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(result.out.ends_with("Choose one of the application types above:> 0\n"));
      continue;
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Choose one of the application types above:> 0\n"
                              "\nPlease select a metric type:\n"
                              "[0] Memory\n"
                              "[1] Throughput\n"
                              "Choose one of the metric types above:> 1\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"metricType\": \"Throughput\""), std::string::npos);
  }
}

TEST_F(CreateProcessTest, MalformedConstraintFromTheServiceAborts) {
  std::string defaults(kDefaults);
  // 21 is the length of the searched text, 19 characters and two quotes. The first match is
  // statWindow; stepUpCoolDownSecs has the same value further on and stays intact.
  defaults.replace(defaults.find("\"300,60,3600,seconds\""), 21, "\"300\"");
  server_.Handle([defaults](const test_support::RecordedRequest&) {
    test_support::ScriptedReply reply;
    reply.body = defaults;
    return reply;
  });
  // A constraint is checked only when its question is due: thresholds and adjustments are answered
  // normally, and the run stops where the statistic window would be asked. The message goes to
  // stdout and stderr stays empty, unlike the failures above that print FAILED.
  test_support::ProcessResult result = Create("1\n1\n0\n0\n\n\n0\n0\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(
      result.out.ends_with("Choose one of the adjustment types above:> 0\n"
                           "Invalid value constraints from server side.\n"))
      << result.out;
}

}  // namespace
