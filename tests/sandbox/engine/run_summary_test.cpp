/*
 * Checks the text lines that sum up a simulation, along with the cost percentage and the duration
 * format. The first test fills a summary by hand, so the expected numbers follow from the fields
 * set above them, and no engine runs.
 */
#include "sandbox/engine/run_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sandbox {
namespace {

constexpr int64_t kStart = 1736899200000;  // 2025-01-15 00:00:00 UTC

TEST(RunSummaryTest, LinesNameTheReversalsTheShortfallAndTheCost) {
  SimulationSummary summary;
  summary.actions = 9;
  summary.scaledOut = 4;
  summary.scaledIn = 4;
  summary.byLimits = 1;
  summary.failed = 1;
  summary.seconds = 86400;
  summary.secondsAtMaximum = 7200;
  summary.secondsUnderProvisioned = 4500;
  summary.instanceHours = 90.44;
  summary.largestMaximum = 8;
  summary.fixedMaximumHours = 192;
  summary.ruleMetrics = {"Memory", "Throughput"};
  for (int i = 0; i < 7; ++i) {
    // Each reversal is a scale-in by rule 1 and a scale-out by rule 0, 630 s or 10 min 30 s later.
    // Rule numbers index ruleMetrics, so 1 prints as Throughput. Of the seven, five are listed and
    // the rest become "and 2 more".
    summary.reversals.push_back({kStart + i * 3600000, kStart + i * 3600000 + 630000, 1, 0, false});
  }
  ZoneClock clock("(GMT +05:30) Asia/Kolkata");
  // Times are printed in the clock's zone, so midnight UTC becomes 05:30. The shares are 7200 /
  // 86400 = 8.3 %, 4500 / 86400 = 5.2 % and 90.44 / 192 = 47.1 %.
  EXPECT_EQ(SummaryLines(summary, clock),
            (std::vector<std::string>{
                "Actions: 9 (4 out, 4 in, 1 by schedules or limits); 1 failed, 0 in progress",
                "Flapping: 7 reversals within two cool-downs",
                "  2025-01-15 05:30:00 in by policyTriggers[1] Throughput, 05:40:30 out by "
                "policyTriggers[0] Memory",
                "  2025-01-15 06:30:00 in by policyTriggers[1] Throughput, 06:40:30 out by "
                "policyTriggers[0] Memory",
                "  2025-01-15 07:30:00 in by policyTriggers[1] Throughput, 07:40:30 out by "
                "policyTriggers[0] Memory",
                "  2025-01-15 08:30:00 in by policyTriggers[1] Throughput, 08:40:30 out by "
                "policyTriggers[0] Memory",
                "  2025-01-15 09:30:00 in by policyTriggers[1] Throughput, 09:40:30 out by "
                "policyTriggers[0] Memory",
                "  and 2 more", "At the maximum: 2h 0m of 24h 0m (8.3 %)",
                "Under-provisioned, at the maximum and still breaching upward: 1h 15m (5.2 %)",
                "Instance-hours: 90.4, against 192.0 at a fixed 8 instances, the largest maximum "
                "in force (47.1 %)"}));

  SimulationSummary calm;
  calm.seconds = 600;
  // A summary without actions still gets its lines, and a fixed cost of 0 hours prints as 0.0 %
  // instead of dividing by zero.
  const std::vector<std::string> lines = SummaryLines(calm, clock);
  EXPECT_EQ(lines[1], "Flapping: no reversal within two cool-downs");
  EXPECT_EQ(lines.back(),
            "Instance-hours: 0.0, against 0.0 at a fixed 0 instances, the largest maximum in "
            "force (0.0 %)");
}

TEST(RunSummaryTest, CostNeverExceedsAllOfIt) {
  SimulationSummary summary;
  summary.instanceHours = 13;
  summary.fixedMaximumHours = 12;
  // 13 of 12 hours would be 108 %, so the result is capped.
  EXPECT_EQ(summary.CostPercent(), 100);
  summary.fixedMaximumHours = 0;
  EXPECT_EQ(summary.CostPercent(), 0);
}

TEST(RunSummaryTest, DurationsForPeople) {
  EXPECT_EQ(HumanDuration(30), "30s");
  EXPECT_EQ(HumanDuration(2700), "45m");
  EXPECT_EQ(HumanDuration(7800), "2h 10m");
}

}  // namespace
}  // namespace sandbox
