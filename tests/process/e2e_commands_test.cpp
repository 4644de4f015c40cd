// Every command of auto-scaling against as-sandbox.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "process/e2e_sandbox.h"

namespace e2e {
namespace {

using nlohmann::json;

// Drives the commands end to end against a running sandbox and checks what a user would see.
// Policies travel the full way: written to a file in the work directory, attached, shown,
// switched, detached or read back as JSON. Steps within a test build on the state left by earlier
// ones, so their order matters. The policy below has one rule and one recurring schedule, and a
// null specificDate to exercise the text for an empty list.
constexpr const char* kPolicyFile = R"({
  "instanceMinCount": 1,
  "instanceMaxCount": 4,
  "policyTriggers": [{"metricType": "Memory", "statWindow": 300, "breachDuration": 600,
    "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
    "instanceStepCountUp": 2, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300}],
  "schedules": {"timezone": "(GMT +01:00) Europe/London",
    "recurringSchedule": [{"type": "RECURRING", "minInstCount": 2, "maxInstCount": 4,
      "repeatOn": "[\"1\",\"4\"]", "startTime": "08:00", "endTime": "18:00", "timeZone": ""}],
    "specificDate": null}
})";

// Each test gets its sandbox from SetUp, and so needs no start of its own.
class E2eCommandsTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    // A skip in the base class returns only from the base SetUp, so without this check the sandbox
    // would be started for a test that is not going to run.
    if (IsSkipped()) return;
    StartSandbox();
  }
};

TEST_F(E2eCommandsTest, AttachShowSwitchAndDetachAPolicy) {
  work_.WriteFile("policy.json", kPolicyFile);
  test_support::ProcessResult attached = Run({"policy-attach", "myapp", "-p", "policy.json"});
  EXPECT_EQ(attached.err, "");
  EXPECT_EQ(attached.out, "OK\nSuccessfully set auto-scaling policy of application 'myapp'.\n");
  EXPECT_EQ(attached.status, 0);

  // Derived from kPolicyFile: the upper threshold of 80 and step 2 give the Add line, 30 and step
  // 1 the Remove line, and both use the breach duration of 600. Repeat days 1 and 4 are shown as
  // Mon and Thr.
  const std::string shown =
      "The auto-scaling policy is now ENABLED.\n"
      "The number of the application instances is limited from 1 to 4.\n"
      "\n"
      "Scaling Rule 1: Memory rule\n"
      "  -Add 2 instance(s) if average Memory exceeds 80% for 600 seconds.\n"
      "  -Remove 1 instance(s) if average Memory is below 30% for 600 seconds.\n"
      "\n"
      "\n"
      "Schedule(s) in (GMT +01:00) Europe/London:\n"
      "\n"
      "Recurring Schedule(s):\n"
      "  -The number of application instances is limited from 2 to 4 during 08:00 ~ 18:00 "
      "every Mon, Thr.\n"
      "\n"
      "Specific Date(s)\n"
      "There is no specific date.\n";
  test_support::ProcessResult show = Run({"policy-show", "myapp"});
  EXPECT_EQ(show.out, shown);
  EXPECT_EQ(show.status, 0);

  test_support::ProcessResult showJson = Run({"policy-show", "myapp", "--json"});
  EXPECT_EQ(showJson.status, 0);
  // Searching backwards from position 0 can match only at the start, so this pins the first two
  // keys and their order. The parsed comparison below would not notice a change of order.
  EXPECT_EQ(showJson.out.rfind("{\n\t\"policyState\": \"ENABLED\",\n\t\"policyId\": \"", 0), 0u)
      << showJson.out;
  // With exceptions switched off, a parse error yields a discarded value, and the test can print
  // the raw output.
  json document = json::parse(showJson.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << showJson.out;
  json expected = json::parse(kPolicyFile);
  expected["policyState"] = "ENABLED";
  // The id is not known beforehand, so it is copied from the reply; everything else must equal the
  // attached file plus its state.
  expected["policyId"] = document["policyId"];
  EXPECT_EQ(document, expected);

  test_support::ProcessResult disabled = Run({"policy-disable", "myapp"});
  EXPECT_EQ(disabled.out, "OK\nThe auto-scaling policy of applicaiton 'myapp' is DISABLED.\n");
  EXPECT_EQ(disabled.status, 0);
  // 40 characters are exactly the state sentence, so this looks at the state and not at the rules
  // after it.
  EXPECT_EQ(Run({"policy-show", "myapp"}).out.substr(0, 40),
            "The auto-scaling policy is now DISABLED.");
  test_support::ProcessResult enabled = Run({"policy-enable", "myapp"});
  EXPECT_EQ(enabled.out, "OK\nThe auto-scaling policy of applicaiton 'myapp' is ENABLED.\n");
  // The full text matches the first one again: disabling and enabling left the rules and schedules
  // as they were.
  EXPECT_EQ(Run({"policy-show", "myapp"}).out, shown);

  test_support::ProcessResult detached = Run({"policy-detach", "myapp"});
  EXPECT_EQ(detached.out, "OK\nSuccessfully delete auto-scaling policy of application 'myapp'.\n");
  EXPECT_EQ(detached.status, 0);
  test_support::ProcessResult gone = Run({"policy-show", "myapp"});
  EXPECT_EQ(gone.out, "");
  EXPECT_EQ(gone.err,
            "FAILED\nError when trying to get auto-scaling policy of application 'myapp'.\n"
            "Error: No policy is attached to application myapp.\n\n");
  EXPECT_EQ(gone.status, 1);
}

TEST_F(E2eCommandsTest, ServiceRefusalsReachTheUser) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A minimum of 3 above a maximum of 2 is sent as it is; the reason shown comes back as the
  // second line of the error.
  work_.WriteFile("reversed.json", R"({"instanceMinCount": 3, "instanceMaxCount": 2})");
  // The refusals for node-app name the request that failed and then the reason. An unknown
  // application is reported alone, since the command ends at the lookup.
  const Case cases[] = {
      {{"policy-attach", "myapp", "-p", "reversed.json"},
       "FAILED\nError when sending request to set auto-scaling policy of application 'myapp'.\n"
       "instanceMaxCount must be greater than or equal to instanceMinCount.\n\n"},
      {{"policy-enable", "node-app"},
       "FAILED\nError when sending request to enable auto-scaling policy of application "
       "'node-app'.\nNo policy is attached to application node-app.\n\n"},
      {{"policy-detach", "node-app"},
       "FAILED\nError when sending request to delete auto-scaling policy of application "
       "'node-app'.\nNo policy is attached to application node-app.\n\n"},
      {{"policy-show", "no-such-app"}, "FAILED\nCannot find application 'no-such-app'.\n\n"},
      {{"history-show", "no-such-app"}, "FAILED\nCannot find application 'no-such-app'.\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    test_support::ProcessResult result = Run(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
  }
}

TEST_F(E2eCommandsTest, CreatedPolicyUsesTheServiceDefaultsAndAttaches) {
  // Instance limits; a Memory rule and a Throughput rule for a Java
  // application (empty answers take the service's defaults); a weekday
  // schedule and a specific date in India Standard Time; the file name.
  const std::string answers =
      "2\n6\n0\n0\n30\n80\n0\n1\n1\n50\n300\n600\n600\n300\ny\n"
      "2\n100\n500\n0\n1\n0\n2\n\n\n\n\nn\n"
      "y\n+05:30\n2\ny\n08:00\n18:00\n3\n6\n1,2,3,4,5\nn\n"
      "y\n2024-12-24\n00:00\n2024-12-26\n23:59\n4\n8\nn\npolicy.json\n";
  test_support::ProcessResult created = Run({"policy-create"}, answers);
  EXPECT_EQ(created.err, "");
  ASSERT_EQ(created.status, 0) << created.out;
  EXPECT_NE(created.out.find("Policy is created successfully."), std::string::npos);

  // Compared as parsed JSON, so layout and key order do not matter here; the check on the saved
  // text covers the first keys.
  const json expected = json::parse(R"({
    "instanceMaxCount": 6, "instanceMinCount": 2,
    "policyTriggers": [
      {"breachDuration": 600, "instanceStepCountDown": 1, "instanceStepCountUp": 50,
       "lowerThreshold": 30, "metricType": "Memory", "scaleInAdjustment": "changeCapacity",
       "scaleOutAdjustment": "changePercentage", "statWindow": 300,
       "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300, "upperThreshold": 80},
      {"breachDuration": 600, "instanceStepCountDown": 1, "instanceStepCountUp": 2,
       "lowerThreshold": 100, "metricType": "Throughput", "scaleInAdjustment": "changeCapacity",
       "scaleOutAdjustment": "changeCapacity", "statWindow": 300,
       "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 600, "upperThreshold": 500}],
    "schedules": {
      "timezone": "(GMT +05:30) Asia/Kolkata",
      "recurringSchedule": [{"type": "RECURRING", "minInstCount": 3, "maxInstCount": 6,
        "repeatOn": "[\"1\",\"2\",\"3\",\"4\",\"5\"]", "startTime": "08:00",
        "endTime": "18:00", "timeZone": ""}],
      "specificDate": [{"type": "SPECIFICDATE", "minInstCount": 4, "maxInstCount": 8,
        "startDate": "2024-12-24", "startTime": "00:00", "endDate": "2024-12-26",
        "endTime": "23:59", "timeZone": ""}]}
  })");
  // The relative name typed at the save question must land in the work directory, from where
  // policy-attach reads it below.
  ASSERT_TRUE(work_.Exists("policy.json"));
  const std::string saved = work_.ReadFile("policy.json");
  EXPECT_EQ(json::parse(saved, nullptr, false), expected) << saved;
  EXPECT_EQ(saved.rfind("{\n\t\"instanceMaxCount\": 6,\n\t\"instanceMinCount\": 2,\n", 0), 0u);

  test_support::ProcessResult attached = Run({"policy-attach", "java-app", "-p", "policy.json"});
  EXPECT_EQ(attached.err, "");
  EXPECT_EQ(attached.status, 0);
  test_support::ProcessResult show = Run({"policy-show", "java-app"});
  // The unit is added for display: the saved threshold is the bare number 500.
  EXPECT_NE(show.out.find("Scaling Rule 2: Throughput rule\n"
                          "  -Add 2 instance(s) if average Throughput exceeds 500 requests/s "
                          "for 600 seconds.\n"),
            std::string::npos)
      << show.out;
  // A percentage adjustment puts the sign behind the step, 50%, where a capacity step shows a
  // plain count.
  EXPECT_NE(show.out.find("  -Add 50% instance(s) if average Memory exceeds 80% for 600 seconds."),
            std::string::npos)
      << show.out;
}

TEST_F(E2eCommandsTest, HistoryShowsEveryKindOfRecord) {
  // The seeded java-app policy under the built-in working day, in the day
  // before the sandbox's clock (Wednesday 12:00 UTC, which is London time in
  // January).
  test_support::ProcessResult table =
      Run({"history-show", "java-app", "--start-time", "2025-01-14T00:00:00Z"});
  EXPECT_EQ(table.err, "");
  EXPECT_EQ(table.status, 0);
  // Each text only has to occur somewhere in the table, so column widths and row order stay free.
  const char* cells[] = {
      "Status",
      "Start Time",
      "Duration",
      "Event",
      "Description",
      "Instances After",
      "Tue, 14 Jan 2025 12:00:00 UTC",
      "Current instance number less than the minimum instance count.",
      "JVM Heap utilization is higher than 80 for 600 seconds.",
      "Throughput is lower than 50 requests/s for 300 seconds.",
      "Recurring schedule Wed 6:00 AM triggered.",
      "Add 2 instance(s).",
      "Remove 1 instance(s).",
      "Failed",
      "Completed",
  };
  for (const char* cell : cells) {
    EXPECT_NE(table.out.find(cell), std::string::npos) << cell << "\n" << table.out;
  }

  test_support::ProcessResult all = Run({"history-show", "java-app", "--json"});
  EXPECT_EQ(all.status, 0);
  json history = json::parse(all.out, nullptr, false);
  ASSERT_FALSE(history.is_discarded()) << all.out;
  // The sandbox clock in milliseconds: 1736942400 seconds is 2025-01-15 12:00 UTC.
  EXPECT_EQ(history["timestamp"], 1736942400000);
  // Guards the loop below, which would pass without checking anything if the list were empty.
  ASSERT_GT(history["data"].size(), 5u);
  // Without a start time the records must lie in the 24 hours before the clock: the start of that
  // span is included, the clock itself is not.
  for (const json& record : history["data"]) {
    EXPECT_LT(record["startTime"].get<int64_t>(), 1736942400000);
    EXPECT_GE(record["startTime"].get<int64_t>(), 1736942400000 - 24 * 3600 * 1000);
  }
  EXPECT_EQ(all.out.rfind("{\n\t\"data\": [\n\t\t{\n\t\t\t\"startTime\": ", 0), 0u);

  // An application without records is a normal result, with a plain sentence and status 0.
  test_support::ProcessResult none = Run({"history-show", "myapp"});
  EXPECT_EQ(none.out, "There is no scaling history record.\n");
  EXPECT_EQ(none.status, 0);
}

}  // namespace
}  // namespace e2e
