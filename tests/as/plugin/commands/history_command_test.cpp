#include "as/plugin/commands/history_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "as/plugin/i18n/i18n.h"
#include "cli/command_invocation.h"
#include "cli/flag.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands {
namespace {

using models::HistoryRecord;
using models::HistoryResponse;

// English texts, no colours and UTC for every case.
class HistoryCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::InitT([] { return std::string("en_US"); });
    sdk::i18n::ResetT();
    sdk::tarvenn::terminal::SetColorEnabled(false);
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
};

HistoryRecord triggered(std::string metrics, std::string thresholdType, std::int64_t threshold) {
  HistoryRecord record;
  record.Trigger.Metrics = std::move(metrics);
  record.Trigger.ThresholdType = std::move(thresholdType);
  record.Trigger.Threshold = threshold;
  record.Trigger.BreachDuration = 120;
  record.Trigger.TriggerType = "MetricRule";
  return record;
}

TEST_F(HistoryCellsTest, StatusIsTranslatedOnlyForTheThreeExactValues) {
  EXPECT_EQ(getStatus("FAILED"), "Failed");
  EXPECT_EQ(getStatus("COMPLETED"), "Completed");
  EXPECT_EQ(getStatus("REALIZING"), "In Progress");
  EXPECT_EQ(getStatus("completed"), "");
  EXPECT_EQ(getStatus(""), "");
}

TEST_F(HistoryCellsTest, TriggerEventsNameMetricComparisonThresholdWithUnitAndDuration) {
  struct Case {
    HistoryRecord record;
    const char* event;
  };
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
    EXPECT_EQ(getEvent(c.record), c.event);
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
    i18n::InitT([&c] { return c.locale; });
    EXPECT_EQ(getEvent(triggered("Memory", "upper", 80)), c.event);
  }
}

TEST_F(HistoryCellsTest, PolicyChangeAndScheduleEvents) {
  HistoryRecord change;
  change.Trigger.TriggerType = "PolicyChange";
  change.InstancesBefore = 1;
  change.InstancesAfter = 2;
  EXPECT_EQ(getEvent(change), "Current instance number less than the minimum instance count.");
  change.InstancesBefore = 5;
  change.InstancesAfter = 3;
  EXPECT_EQ(getEvent(change), "Current instance number greater than the maximum instance count.");

  HistoryRecord schedule;
  schedule.StartTime = 1488391200000;  // Wed, 01 Mar 2017 18:00:00 UTC
  schedule.ScheduleType = "RECURRING";
  EXPECT_EQ(getEvent(schedule), "Recurring schedule Wed 6:00 PM triggered.");
  schedule.ScheduleType = "SPECIFICDATE";
  EXPECT_EQ(getEvent(schedule), "Specific date schedule Wed 6:00 PM triggered.");
  schedule.ScheduleType = "recurring";
  EXPECT_EQ(getEvent(schedule), "");
}

TEST_F(HistoryCellsTest, DescriptionSaysHowManyInstancesWereAddedOrRemoved) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(getDescription(2, 4), "Add 2 instance(s).");
  EXPECT_EQ(getDescription(4, 1), "Remove 3 instance(s).");
  EXPECT_EQ(getDescription(3, 3), "");
  EXPECT_EQ(getDescription(kMin, kMax), "Add 18446744073709551615 instance(s).");
  EXPECT_EQ(getDescription(kMax, kMin), "Remove 18446744073709551615 instance(s).");
}

TEST_F(HistoryCellsTest, TranslateHistoryPrintsTheTableOrTheEmptySentence) {
  sdk::tarvenn::terminal::StringInput in("");
  sdk::tarvenn::terminal::StringOutput out;
  sdk::tarvenn::terminal::StringOutput err;
  sdk::tarvenn::terminal::UI ui(in, out, err);

  translateHistory(HistoryResponse{}, ui);  // data absent
  translateHistory(HistoryResponse{std::vector<HistoryRecord>{}, 0}, ui);
  EXPECT_EQ(out.Text(),
            "There is no scaling history record.\nThere is no scaling history record.\n");

  HistoryRecord grown = triggered("Memory", "upper", 80);
  grown.StartTime = 1488391200000;
  grown.EndTime = 1488391290000;
  grown.Status = "COMPLETED";
  grown.InstancesBefore = 2;
  grown.InstancesAfter = 4;
  HistoryRecord odd;
  odd.StartTime = 1488391200000;
  odd.EndTime = 1488391200250;
  odd.Status = "UNKNOWN";
  odd.ScheduleType = "OTHER";
  odd.InstancesBefore = 4;
  odd.InstancesAfter = 4;
  out.Clear();
  translateHistory(HistoryResponse{std::vector<HistoryRecord>{grown, odd}, 7}, ui);
  EXPECT_EQ(out.Text(),
            "Status      Start Time                      Duration   "
            "Event                                        Description          Instances After   \n"
            "Completed   Wed, 01 Mar 2017 18:00:00 UTC   1m30s      "
            "Memory is higher than 80% for 120 seconds.   Add 2 instance(s).   4   \n"
            "            Wed, 01 Mar 2017 18:00:00 UTC   250ms      "
            "                                                                  4   \n");
  EXPECT_EQ(err.Text(), "");
}

TEST_F(HistoryCellsTest, TimeFlagsAreUpperCasedAndOptional) {
  const std::vector<cli::Flag> flags = {cli::StringFlag("start-time", ""),
                                        cli::StringFlag("end-time", ""), cli::BoolFlag("json", "")};
  auto parse = [&](std::vector<std::string> args) {
    auto invocation = cli::ParseInvocation("history-show", flags, args);
    EXPECT_TRUE(invocation);
    return *invocation;
  };

  const auto absent = processTimeFlag("start-time", parse({"app"}));
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());

  const auto lower =
      processTimeFlag("start-time", parse({"app", "--start-time=1970-01-01t00:00:01z"}));
  ASSERT_TRUE(lower);
  ASSERT_TRUE(lower->has_value());
  EXPECT_EQ((*lower)->time_since_epoch().count(), 1'000'000);

  const auto empty = processTimeFlag("end-time", parse({"app", "--end-time="}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Message(),
            "Unrecognized date time input: \nSupported formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, "
            "yyyy-MM-ddTHH:mm:ss+/-hh:mm, yyyy-MM-ddTHH:mm:ssZ, each also with fractional seconds "
            "(ss.SSS)");

  const auto shown = processTimeFlag("end-time", parse({"app", "--end-time", "2017-03-01t10:00"}));
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().Message(),
            "Unrecognized date time input: 2017-03-01T10:00\nSupported formats are "
            "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ss+/-hh:mm, yyyy-MM-ddTHH:mm:ssZ, each "
            "also with fractional seconds (ss.SSS)");
}

}  // namespace
}  // namespace as::plugin::commands
