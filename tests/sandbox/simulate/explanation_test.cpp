#include "sandbox/simulate/explanation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/workload.h"
#include "sandbox/policy/policy_validation.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr int64_t kStart = 1717200000000;  // 2024-06-01 00:00:00 UTC

// Every action quick and successful; the explanations of every action, as
// text or JSON lines.
std::string explain(const char* policyText, const char* workloadText, int64_t seconds,
                    bool asJson) {
  const nlohmann::json document = nlohmann::json::parse(policyText);
  EXPECT_EQ(ValidatePolicy(document), std::nullopt);
  const ScalingPolicy policy = ReadScalingPolicy(document);
  auto workload = Workload::ParseCsv(workloadText, "w.csv");
  EXPECT_TRUE(workload) << workload.error();
  ZoneClock clock(policy.hasSchedules ? policy.timezoneLabel : "UTC");
  ExplanationWriter writer(policy, clock, asJson);
  EngineSettings settings;
  settings.slowPercent = 0;
  settings.failurePercent = 0;
  settings.keepSamples = false;
  settings.explain = &writer;
  Simulate(policy, *workload, {kStart, kStart + seconds * 1000, 10}, settings);
  return writer.Text();
}

// Two instances see 100 requests/s (Memory 20 + 0.6 x 50 = 50 %) until
// 600 s, then 300 (150 each: 110 %, held at 100 %). The 60-second window
// (six samples) averages 58.33, 66.67, 75.00, 83.33 % at 600 to 630 s: above
// 80 % from 630 s, a breach of 60 s at 690 s, when the window holds 100 %
// alone. The step of 2 is within the maximum of 5.
constexpr const char* kBreachPolicy = R"({"instanceMinCount": 1, "instanceMaxCount": 5,
  "policyTriggers": [{"metricType": "Memory", "statWindow": 60, "breachDuration": 60,
    "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
    "instanceStepCountUp": 2, "stepDownCoolDownSecs": 60, "stepUpCoolDownSecs": 60}]})";
constexpr const char* kBreachWorkload = "0,*,100\n599,*,100\n600,*,300\n";

// Throughput is 1000 requests/s, 500 per instance on two: the 60-second
// window, full at 50 s, is above 300 from then on. At 300 s (00:05) a
// specific date sets the limits to 3..5 and scales 2 to 3, when the breach
// has lasted 250 s of 300. At 350 s it has lasted 300 s: the window holds
// 500 (observed at 300 s, before the limits acted) and five times 333.33,
// 361.11 on average. The step of 4 asks for 7 instances; the date's maximum
// gives 5. (How long an action takes comes from the engine's seed.)
constexpr const char* kClampPolicy = R"({"instanceMinCount": 1, "instanceMaxCount": 10,
  "policyTriggers": [{"metricType": "Throughput", "statWindow": 60, "breachDuration": 300,
    "lowerThreshold": 100, "upperThreshold": 300, "instanceStepCountDown": 1,
    "instanceStepCountUp": 4, "stepDownCoolDownSecs": 60, "stepUpCoolDownSecs": 60}],
  "schedules": {"timezone": "(GMT +00:00) Etc/UTC", "specificDate": [{"type": "SPECIFICDATE",
    "minInstCount": 3, "maxInstCount": 5, "startDate": "2024-06-01", "startTime": "00:05",
    "endDate": "2024-06-01", "endTime": "02:00", "timeZone": ""}]}})";

TEST(ExplanationTest, ARuleBreachIsExplainedAsItWasJudged) {
  EXPECT_EQ(explain(kBreachPolicy, kBreachWorkload, 900, false),
            "2024-06-01 00:11:30  scale out 2 -> 4 by policyTriggers[0] Memory, COMPLETED in 2 s\n"
            "  limits 1 to 5 from the policy\n"
            "  cool-down left 0 s, scale-in cool-down left 0 s\n"
            "  policyTriggers[0] Memory: average 100.00 % over 60 s, above the upper threshold "
            "80 % for 60 s (breachDuration 60 s); asks +2, given +2; acts\n"
            "\n");
}

TEST(ExplanationTest, AScheduleAndAClampedStepAreExplained) {
  EXPECT_EQ(
      explain(kClampPolicy, "0,*,1000\n", 600, false),
      "2024-06-01 00:05:00  scale 2 -> 3 into the limits in force (SPECIFICDATE), COMPLETED in "
      "2 s\n"
      "  limits 3 to 5 from schedules.specificDate[0]\n"
      "  cool-down left 0 s, scale-in cool-down left 0 s\n"
      "  policyTriggers[0] Throughput: average 500.00 requests/s over 60 s, above the upper "
      "threshold 300 requests/s for 250 s (breachDuration 300 s)\n"
      "\n"
      "2024-06-01 00:05:50  scale out 3 -> 5 by policyTriggers[0] Throughput, COMPLETED in 2 s\n"
      "  limits 3 to 5 from schedules.specificDate[0]\n"
      "  cool-down left 0 s, scale-in cool-down left 0 s\n"
      "  policyTriggers[0] Throughput: average 361.11 requests/s over 60 s, above the upper "
      "threshold 300 requests/s for 300 s (breachDuration 300 s); asks +4, given +2 (clamped "
      "to the maximum 5 of schedules.specificDate[0]); acts\n"
      "\n");
}

TEST(ExplanationTest, JsonLinesCarryTheSameFigures) {
  std::istringstream lines(explain(kClampPolicy, "0,*,1000\n", 600, true));
  std::vector<json> steps;
  for (std::string line; std::getline(lines, line);) {
    steps.push_back(json::parse(line, nullptr, false));
    ASSERT_TRUE(steps.back().is_object()) << line;
  }
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]["action"]["kind"], "limits");
  EXPECT_EQ(steps[0]["action"]["reason"], "SPECIFICDATE");
  EXPECT_EQ(steps[0]["limits"], json::parse(R"({"min": 3, "max": 5,
                                                "from": "schedules.specificDate[0]"})"));
  EXPECT_EQ(steps[0]["rules"][0]["reading"], "above");
  EXPECT_EQ(steps[0]["rules"][0]["breachSeconds"], 250);
  EXPECT_EQ(steps[0]["rules"][0]["outcome"], "none");
  const json& rule = steps[1]["rules"][0];
  EXPECT_EQ(steps[1]["time"], kStart + 350000);
  EXPECT_EQ(steps[1]["local"], "2024-06-01 00:05:50");
  EXPECT_EQ(steps[1]["instances"], 3);
  EXPECT_EQ(rule["reading"], "above");
  EXPECT_NEAR(rule["average"].get<double>(), 361.111111, 1e-6);
  EXPECT_EQ(rule["breachSeconds"], 300);
  EXPECT_EQ(rule["stepAsked"], 4);
  EXPECT_EQ(rule["stepGiven"], 2);
  EXPECT_EQ(rule["outcome"], "acts");
  EXPECT_EQ(steps[1]["action"], json::parse(R"({"kind": "rule", "rule": "policyTriggers[0]",
    "direction": "out", "instancesBefore": 3, "target": 5, "instancesAfter": 5,
    "status": "COMPLETED", "seconds": 2, "errorCode": "", "meaning": ""})"));
}

}  // namespace
}  // namespace sandbox
