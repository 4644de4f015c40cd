// policy-show through the executable: the sentences, the JSON form and the
// failures, against the lookup and the service on 127.0.0.1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_command_fixture.h"

namespace {

using policy_commands::kPolicyPath;
using policy_commands::PolicyCommandTest;
using test_support::ProcessResult;

// One rule of each labelled metric type and both adjustment kinds, then
// schedules in the "null" time zone with day lists good and bad.
constexpr char kFullPolicy[] = R"({
  "policyState": "ENABLED", "policyId": "p-1", "instanceMinCount": 1, "instanceMaxCount": 5,
  "policyTriggers": [
    {"metricType": "Memory", "breachDuration": 120, "lowerThreshold": 30, "upperThreshold": 80,
     "instanceStepCountDown": 1, "instanceStepCountUp": 1},
    {"metricType": "Throughput", "breachDuration": 600, "lowerThreshold": 10,
     "upperThreshold": 100, "instanceStepCountDown": 20, "instanceStepCountUp": 10,
     "scaleInAdjustment": "changePercentage", "scaleOutAdjustment": "changePercentage"},
    {"metricType": "ResponseTime", "breachDuration": 60, "lowerThreshold": 1,
     "upperThreshold": 5, "instanceStepCountDown": 1, "instanceStepCountUp": 50,
     "scaleInAdjustment": "changeCapacity", "scaleOutAdjustment": "changePercentage"},
    {"metricType": "JVMHeapUsage", "breachDuration": 300, "lowerThreshold": 40,
     "upperThreshold": 90, "instanceStepCountDown": 2, "instanceStepCountUp": 3}
  ],
  "schedules": {
    "timezone": "null",
    "recurringSchedule": [
      {"type": "RECURRING", "minInstCount": 2, "maxInstCount": 4,
       "repeatOn": "[\"1\",\"4\",\"9\"]", "startTime": "08:00", "endTime": "18:00",
       "timeZone": "Europe/Paris"},
      {"type": "RECURRING", "minInstCount": 1, "maxInstCount": 2, "repeatOn": "not json",
       "startTime": "20:00", "endTime": "22:00"}
    ],
    "specificDate": [
      {"type": "SPECIFICDATE", "minInstCount": 3, "maxInstCount": 6, "startDate": "2024-12-24",
       "startTime": "00:00", "endDate": "2024-12-26", "endTime": "23:59"}
    ]
  }
})";

// What kFullPolicy must read as. Memory thresholds carry %, Throughput requests/s and Response
// Time ms, while JVM Heap utilization prints bare numbers. A step gets its % only under
// changePercentage, so rule 3 mixes 50% out with a plain 1 in. The "null" time zone reads as UTC,
// and the first schedule's own Europe/Paris does not show. repeatOn ["1","4","9"] gives Mon and
// Thr with 9 dropped; text that is not JSON gives no day.
constexpr char kFullPolicySentences[] =
    "The auto-scaling policy is now ENABLED.\n"
    "The number of the application instances is limited from 1 to 5.\n"
    "\n"
    "Scaling Rule 1: Memory rule\n"
    "  -Add 1 instance(s) if average Memory exceeds 80% for 120 seconds.\n"
    "  -Remove 1 instance(s) if average Memory is below 30% for 120 seconds.\n"
    "\n"
    "Scaling Rule 2: Throughput rule\n"
    "  -Add 10% instance(s) if average Throughput exceeds 100 requests/s for 600 seconds.\n"
    "  -Remove 20% instance(s) if average Throughput is below 10 requests/s for 600 seconds.\n"
    "\n"
    "Scaling Rule 3: Response Time rule\n"
    "  -Add 50% instance(s) if average Response Time exceeds 5 ms for 60 seconds.\n"
    "  -Remove 1 instance(s) if average Response Time is below 1 ms for 60 seconds.\n"
    "\n"
    "Scaling Rule 4: JVM Heap utilization rule\n"
    "  -Add 3 instance(s) if average JVM Heap utilization exceeds 90 for 300 seconds.\n"
    "  -Remove 2 instance(s) if average JVM Heap utilization is below 40 for 300 seconds.\n"
    "\n"
    "\n"
    "Schedule(s) in UTC:\n"
    "\n"
    "Recurring Schedule(s):\n"
    "  -The number of application instances is limited from 2 to 4 during 08:00 ~ 18:00 every "
    "Mon, Thr.\n"
    "  -The number of application instances is limited from 1 to 2 during 20:00 ~ 22:00 on no "
    "day of the week.\n"
    "\n"
    "Specific Date(s)\n"
    "  -The number of the application instances is limited from 3 to 6 during 2024-12-24, "
    "00:00 ~ 2024-12-26, 23:59.\n";

TEST_F(PolicyCommandTest, ShowPrintsRulesAndSchedulesAsSentences) {
  Serve("GET", kPolicyPath, 200, kFullPolicy);
  ProcessResult result = Run({"policy-show", "myapp"});
  ExpectSuccess(result, kFullPolicySentences);
  // The lookup has to come first, then the policy itself. Comparing the complete list also catches
  // a repeated or additional request.
  EXPECT_EQ(RequestLines(),
            (std::vector<std::string>{LookupLine(), std::string("GET ") + kPolicyPath}));
}

// Response times are milliseconds, the unit policy-create asks them in,
// written after the number as the language writes units. A recurring
// schedule without a day reads as a sentence in every language.
TEST_F(PolicyCommandTest, ShowWritesResponseTimesInMillisecondsAndSchedulesWithoutADay) {
  // Served once ahead of the loop, this reply answers all three runs. The empty time zone and the
  // empty day list "[]" are no errors: the schedule is still printed, with wording for the missing
  // day.
  Serve("GET", kPolicyPath, 200, R"({"policyState":"ENABLED","instanceMinCount":1,
    "instanceMaxCount":4,"policyTriggers":[{"metricType":"ResponseTime","breachDuration":120,
    "lowerThreshold":200,"upperThreshold":1000,"instanceStepCountDown":1,
    "instanceStepCountUp":2}],"schedules":{"timezone":"","recurringSchedule":[
    {"minInstCount":2,"maxInstCount":3,"repeatOn":"[]","startTime":"08:00","endTime":"18:00"}]}})");
  struct Case {
    std::string locale;
    std::vector<std::string> lines;
  };
  // The same numbers go through each language: up by 2 above 1000, down by 1 below 200. English
  // and Chinese put a space before ms, Korean attaches it to the number, and duration, threshold
  // and step change places, so sentences cannot be joined from fragments in one fixed order.
  const Case cases[] = {
      {"en_US",
       {"  -Add 2 instance(s) if average Response Time exceeds 1000 ms for 120 seconds.",
        "  -Remove 1 instance(s) if average Response Time is below 200 ms for 120 seconds.",
        "  -The number of application instances is limited from 2 to 3 during 08:00 ~ 18:00 on "
        "no day of the week."}},
      {"ko_KR",
       {"  -응답 시간 평균값이 120초 동안 1000ms보다 높으면 인스턴스 수를 2만큼 늘립니다.",
        "  -응답 시간 평균값이 120초 동안 200ms보다 낮으면 인스턴스 수를 1만큼 줄입니다.",
        "  -08:00 ~ 18:00 동안 애플리케이션 인스턴스 수를 2에서 3 사이로 제한하는 스케줄이지만, "
        "지정된 요일이 없습니다."}},
      {"zh_Hans",
       {"  -响应时间的平均值持续 120 秒高于阈值（1000 ms）时，将实例数增加 2。",
        "  -响应时间的平均值持续 120 秒低于阈值（200 ms）时，将实例数减少 1。",
        "  -08:00 至 18:00 的实例数限制（2 到 3）未指定星期几，不会生效。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    UseLocale(c.locale);
    ProcessResult result = Run({"policy-show", "myapp"});
    // Status and stderr are checked one by one, since ExpectSuccess is given the full stdout and
    // only selected lines are compared here.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const std::string& line : c.lines) {
      // The newlines on both sides make this a whole-line match: a wrong indent, or text added
      // before or after the sentence, is not found.
      EXPECT_NE(result.out.find("\n" + line + "\n"), std::string::npos) << line << "\n"
                                                                        << result.out;
    }
  }
}

// Without rules the output ends at "There is no Scaling rule.", even though both policies carry a
// schedules member with a time zone. The exact comparison shows that no schedule heading follows.
TEST_F(PolicyCommandTest, ShowWithoutRulesSkipsTheSchedules) {
  struct Case {
    const char* name;
    const char* policy;
  };
  // An empty policyTriggers array and a missing one must read the same in sentences; the JSON form
  // below keeps them apart as [] and null.
  const Case cases[] = {
      {"empty rule list", R"({"policyState":"DISABLED","instanceMinCount":2,
        "instanceMaxCount":3,"policyTriggers":[],
        "schedules":{"timezone":"Asia/Tokyo","recurringSchedule":[],"specificDate":[]}})"},
      {"no rule list", R"({"policyState":"DISABLED","instanceMinCount":2,"instanceMaxCount":3,
        "schedules":{"timezone":"Asia/Tokyo"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve("GET", kPolicyPath, 200, c.policy);
    ProcessResult result = Run({"policy-show", "myapp"});
    ExpectSuccess(result,
                  "The auto-scaling policy is now DISABLED.\n"
                  "The number of the application instances is limited from 2 to 3.\n"
                  "\n"
                  "There is no Scaling rule.\n");
  }
}

// A schedules member that holds nothing still gets both headings, each followed by a sentence.
// recurringSchedule is an empty array and specificDate is absent, which covers both ways of being
// empty. The empty time zone reads as UTC, and CPU thresholds print without a unit.
TEST_F(PolicyCommandTest, ShowSaysWhenScheduleListsAreEmpty) {
  Serve("GET", kPolicyPath, 200, R"({"policyState":"ENABLED","instanceMinCount":1,
    "instanceMaxCount":2,"policyTriggers":[{"metricType":"CPU","breachDuration":60,
    "lowerThreshold":1,"upperThreshold":2,"instanceStepCountDown":1,"instanceStepCountUp":1}],
    "schedules":{"timezone":"","recurringSchedule":[]}})");
  ProcessResult result = Run({"policy-show", "myapp"});
  ExpectSuccess(result,
                "The auto-scaling policy is now ENABLED.\n"
                "The number of the application instances is limited from 1 to 2.\n"
                "\n"
                "Scaling Rule 1: CPU rule\n"
                "  -Add 1 instance(s) if average CPU exceeds 2 for 60 seconds.\n"
                "  -Remove 1 instance(s) if average CPU is below 1 for 60 seconds.\n"
                "\n"
                "\n"
                "Schedule(s) in UTC:\n"
                "\n"
                "Recurring Schedule(s):\n"
                "There is no recurring schedules.\n"
                "\n"
                "Specific Date(s)\n"
                "There is no specific date.\n");
}

// Compares the JSON form byte for byte for three policies: one with members missing, one with an
// empty rule list, one with a rule and schedules.
TEST_F(PolicyCommandTest, ShowJsonIsTheTabIndentedDocument) {
  // The absent trigger list and schedules come out as null, an empty
  // adjustment not at all; colours change nothing.
  Serve("GET", kPolicyPath, 200,
        R"({"policyState":"ENABLED","instanceMinCount":1,"instanceMaxCount":2,"extra":true})");
  // policyId was not sent and comes out as an empty string, while the unknown member "extra" is
  // dropped: the output is built from the known members, not copied from the reply.
  const std::string absent =
      "{\n"
      "\t\"policyState\": \"ENABLED\",\n"
      "\t\"policyId\": \"\",\n"
      "\t\"instanceMinCount\": 1,\n"
      "\t\"instanceMaxCount\": 2,\n"
      "\t\"policyTriggers\": null,\n"
      "\t\"schedules\": null\n"
      "}\n";
  for (bool colours : {false, true}) {
    SCOPED_TRACE(colours);
    ProcessResult result = Run({"policy-show", "--json", "myapp"}, colours);
    ExpectSuccess(result, absent);
  }

  // A later Serve for the same path takes over from the earlier one. The missing instance counts
  // become 0, and the empty rule list stays [] instead of turning into null. --json follows the
  // application name here and precedes it above, so both positions have to work.
  Serve("GET", kPolicyPath, 200, R"({"policyState":"ENABLED","policyTriggers":[]})");
  ExpectSuccess(Run({"policy-show", "myapp", "--json"}),
                "{\n"
                "\t\"policyState\": \"ENABLED\",\n"
                "\t\"policyId\": \"\",\n"
                "\t\"instanceMinCount\": 0,\n"
                "\t\"instanceMaxCount\": 0,\n"
                "\t\"policyTriggers\": [],\n"
                "\t\"schedules\": null\n"
                "}\n");

  Serve("GET", kPolicyPath, 200, R"({"policyState":"ENABLED","policyId":"a<b",
    "instanceMinCount":1,"instanceMaxCount":2,"policyTriggers":[{"metricType":"Memory",
    "scaleOutAdjustment":"changePercentage"}],"schedules":{"timezone":"UTC",
    "recurringSchedule":[],"specificDate":null}})");
  ProcessResult result = Run({"policy-show", "myapp", "--json"});
  ExpectSuccess(result,
                "{\n"
                "\t\"policyState\": \"ENABLED\",\n"
                "\t\"policyId\": \"a\\u003cb\",\n"
                "\t\"instanceMinCount\": 1,\n"
                "\t\"instanceMaxCount\": 2,\n"
                "\t\"policyTriggers\": [\n"
                "\t\t{\n"
                "\t\t\t\"metricType\": \"Memory\",\n"
                "\t\t\t\"statWindow\": 0,\n"
                "\t\t\t\"breachDuration\": 0,\n"
                "\t\t\t\"lowerThreshold\": 0,\n"
                "\t\t\t\"upperThreshold\": 0,\n"
                "\t\t\t\"instanceStepCountDown\": 0,\n"
                "\t\t\t\"instanceStepCountUp\": 0,\n"
                "\t\t\t\"stepDownCoolDownSecs\": 0,\n"
                "\t\t\t\"stepUpCoolDownSecs\": 0,\n"
                "\t\t\t\"scaleOutAdjustment\": \"changePercentage\"\n"
                "\t\t}\n"
                "\t],\n"
                "\t\"schedules\": {\n"
                "\t\t\"timezone\": \"UTC\",\n"
                "\t\t\"recurringSchedule\": [],\n"
                "\t\t\"specificDate\": null\n"
                "\t}\n"
                "}\n");
}

TEST_F(PolicyCommandTest, ShowFailures) {
  // apps answers the application lookup and policy answers the service. requests is the exact
  // number of calls the run makes, which shows the step at which it stopped.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    test_support::ScriptedReply apps;
    test_support::ScriptedReply policy;
    std::string err;
    size_t requests;
  };
  // The request counts follow the order of work: 0 when the arguments are refused, 1 when the
  // lookup fails or finds no application, 2 when the policy request was made too. The last case
  // gets a 200 reply, yet 1.5 does not fit an integer count, so decoding fails and is reported
  // under the same sentence as a service error.
  const Case cases[] = {
      {"no application name", {"policy-show", "--json"}, {}, {}, "Please specify the app name.", 0},
      {"lookup error",
       {"policy-show", "myapp"},
       policy_commands::reply(404, R"({"code":10010,"description":"d","error_code":"CF-X"})"),
       {},
       "Code: 10010\nErrorCode: CF-X\nDescription: d",
       1},
      {"application not found",
       {"policy-show", "myapp"},
       policy_commands::reply(200, policy_commands::kNoApp),
       {},
       "Cannot find application 'myapp'.",
       1},
      {"service error",
       {"policy-show", "myapp"},
       policy_commands::reply(200, policy_commands::kAppFound),
       policy_commands::reply(404, R"({"error":"No policy bound with application"})"),
       "Error when trying to get auto-scaling policy of application 'myapp'.\n"
       "Error: No policy bound with application",
       2},
      {"instance count with a fraction",
       {"policy-show", "myapp", "--json"},
       policy_commands::reply(200, policy_commands::kAppFound),
       policy_commands::reply(200, R"({"instanceMinCount":1.5})"),
       "Error when trying to get auto-scaling policy of application 'myapp'.\n"
       "Error: json: cannot unmarshal number 1.5 into field Policy.instanceMinCount of type "
       "int64",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    appsReply_ = c.apps;
    // Replies from the previous case are removed first, so a case is answered only by what it
    // scripts. Cases that stop earlier leave the policy reply at its default, and their request
    // count shows that it was not fetched.
    serviceReplies_.clear();
    Serve("GET", kPolicyPath, c.policy.status, c.policy.body);
    // The server keeps its record across the cases, so the count for one run is the difference
    // from here.
    const size_t before = server_.Requests().size();
    ProcessResult result = Run(c.args);
    ExpectFailure(result, c.err);
    EXPECT_EQ(server_.Requests().size() - before, c.requests);
  }
}

// Only the name is wrapped in the entity colour; the quotes around it stay plain. The space in "my
// app" also exercises the query, where the colon becomes %3A and the space a plus sign.
TEST_F(PolicyCommandTest, ShowNamesAMissingApplicationInTheEntityColour) {
  appsReply_ = policy_commands::reply(200, policy_commands::kNoApp);
  ProcessResult result = Run({"policy-show", "my app"}, /*colours=*/true);
  EXPECT_EQ(result.status, 1);
  // Spelled out in full because the escape codes are part of the result: 31;1 is bold red, and 0
  // resets it before the line ends.
  EXPECT_EQ(result.err, "\x1b[31;1mFAILED\x1b[0m\nCannot find application '" +
                            policy_commands::cyan("my app") + "'.\n\n");
  // With no application found there is nothing to ask the service for, hence a single request.
  EXPECT_EQ(RequestLines(),
            (std::vector<std::string>{std::string("GET ") + policy_commands::kAppsPath +
                                      "?q=name%3Amy+app"}));
}

}  // namespace
