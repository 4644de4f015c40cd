/*
 * Checks the texts that HistoryCells appends for a scaling record: status, event and description.
 * Small helpers call one method each on a new object, so a call starts from an empty string and
 * the language set at that moment. The fixture's UTC setting matters for the schedule events,
 * whose expected times are written in UTC.
 */
#include "as/plugin/commands/history_cells.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "as/plugin/commands/english_utc_test.h"
#include "as/plugin/i18n/i18n.h"

namespace as::plugin::commands {
namespace {

using models::HistoryRecord;

using HistoryCellsTest = EnglishUtcTest;

// The breach duration is fixed at 120, which is where "120 seconds" in the expected sentences
// comes from.
HistoryRecord triggered(std::string metrics, std::string thresholdType, std::int64_t threshold) {
  HistoryRecord record;
  record.Trigger.Metrics = std::move(metrics);
  record.Trigger.ThresholdType = std::move(thresholdType);
  record.Trigger.Threshold = threshold;
  record.Trigger.BreachDuration = 120;
  record.Trigger.TriggerType = "MetricRule";
  return record;
}

// Each cell as a fresh HistoryCells writes it, in the current language.
std::string status(std::string_view value) {
  std::string out;
  HistoryCells().AppendStatus(out, value);
  return out;
}

std::string event(const HistoryRecord& record) {
  std::string out;
  HistoryCells().AppendEvent(out, record);
  return out;
}

std::string description(std::int64_t instancesBefore, std::int64_t instancesAfter) {
  std::string out;
  HistoryCells().AppendDescription(out, instancesBefore, instancesAfter);
  return out;
}

TEST_F(HistoryCellsTest, StatusIsTranslatedOnlyForTheThreeExactValues) {
  EXPECT_EQ(status("FAILED"), "Failed");
  EXPECT_EQ(status("COMPLETED"), "Completed");
  EXPECT_EQ(status("REALIZING"), "In Progress");
  // The match is case-sensitive, and an unknown value gives an empty cell instead of the raw word.
  EXPECT_EQ(status("completed"), "");
  EXPECT_EQ(status(""), "");
}

TEST_F(HistoryCellsTest, TriggerEventsNameMetricComparisonThresholdWithUnitAndDuration) {
  struct Case {
    HistoryRecord record;
    const char* event;
  };
  // The unit depends on the metric: %, requests/s, ms or, for JVMHeapUsage, none. The name cpu is
  // printed as it came, and an empty threshold type leaves its two blanks side by side, as in "cpu
  // -5".
  const Case cases[] = {
      {triggered("Memory", "upper", 80), "Memory is higher than 80% for 120 seconds."},
      {triggered("Throughput", "lower", 10),
       "Throughput is lower than 10 requests/s for 120 seconds."},
      // The service measures response times in milliseconds.
      {triggered("ResponseTime", "upper", 3), "Response Time is higher than 3 ms for 120 seconds."},
      {triggered("JVMHeapUsage", "upper", 512),
       "JVM Heap utilization is higher than 512 for 120 seconds."},
      {triggered("HeapUsage", "lower", 30), "Heap utilization is lower than 30% for 120 seconds."},
      {triggered("cpu", "", -5), "cpu  -5 for 120 seconds."},  // the empty part keeps its place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(event(c.record), c.event);
  }
}

TEST_F(HistoryCellsTest, TriggerEventsReadAsOnePhraseInEveryLanguage) {
  struct Case {
    std::string locale;
    const char* event;
  };
  const Case cases[] = {
      {"de_DE", "Arbeitsspeicher über dem Schwellenwert von 80% für die Dauer von 120 Sekunden."},
      {"fr_FR", "Mémoire au-dessus du seuil de 80% pendant 120 secondes."},
      {"zh_Hans", "内存高于 80%，持续 120 秒。"},
      {"ja_JA", "メモリーが上限超過、しきい値 80%、120 秒間継続。"},
      {"ko_KR", "메모리 상한 임계값 80% 이탈 상태가 120초 동안 지속됨."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Has to come before event(), which builds its HistoryCells only then. SetUp brings English
    // back for the next test.
    i18n::InitT([&c] { return c.locale; });
    EXPECT_EQ(event(triggered("Memory", "upper", 80)), c.event);
  }
}

TEST_F(HistoryCellsTest, PolicyChangeAndScheduleEvents) {
  HistoryRecord change;
  change.Trigger.TriggerType = "PolicyChange";
  change.InstancesBefore = 1;
  change.InstancesAfter = 2;
  // The sentence follows from the direction of the change: going from 1 to 2 means the count was
  // below the minimum, going from 5 to 3 that it was above the maximum.
  EXPECT_EQ(event(change), "Current instance number less than the minimum instance count.");
  change.InstancesBefore = 5;
  change.InstancesAfter = 3;
  EXPECT_EQ(event(change), "Current instance number greater than the maximum instance count.");

  // No trigger type is set here, so the schedule type chooses the wording.
  HistoryRecord schedule;
  schedule.StartTime = 1488391200000;  // Wed, 01 Mar 2017 18:00:00 UTC
  schedule.ScheduleType = "RECURRING";
  EXPECT_EQ(event(schedule), "Recurring schedule Wed 6:00 PM triggered.");
  schedule.ScheduleType = "SPECIFICDATE";
  EXPECT_EQ(event(schedule), "Specific date schedule Wed 6:00 PM triggered.");
  schedule.ScheduleType = "recurring";
  EXPECT_EQ(event(schedule), "");
}

TEST_F(HistoryCellsTest, DescriptionSaysHowManyInstancesWereAddedOrRemoved) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(description(2, 4), "Add 2 instance(s).");
  EXPECT_EQ(description(4, 1), "Remove 3 instance(s).");
  EXPECT_EQ(description(3, 3), "");
  // The distance between the two limits is 2^64 - 1, more than a signed 64-bit number holds, so it
  // has to be computed unsigned.
  EXPECT_EQ(description(kMin, kMax), "Add 18446744073709551615 instance(s).");
  EXPECT_EQ(description(kMax, kMin), "Remove 18446744073709551615 instance(s).");
}

}  // namespace
}  // namespace as::plugin::commands
