/*
 * Checks how a time range is divided into chart columns and how the axes are scaled and labelled.
 * The start, the end and a column count fix the width of a column; steps and scaling records then
 * land in the column that covers their time, and columns without a step take over values from the
 * left. Ticks are placed by the local time of a zone, while scales and labels are tested on plain
 * numbers.
 */
#include "sandbox/chart/chart_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sandbox/common/timestamp.h"

namespace sandbox {
namespace {

// ParseTimestamp counts in seconds and the chart in milliseconds. The result is dereferenced
// unchecked, so pass only timestamps that parse.
int64_t at(const char* timestamp) { return *ParseTimestamp(timestamp) * 1000; }

std::vector<std::string> ticksOf(const ChartData& data, const char* zone, int spacing) {
  ZoneClock clock(zone);
  std::vector<std::string> ticks;
  for (const AxisTick& tick : AxisTicks(data, clock, spacing)) {
    ticks.push_back(std::to_string(tick.column) + " " + tick.text);
  }
  return ticks;
}

TEST(ChartDataTest, TicksStandInTheColumnThatHoldsTheirInstant) {
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    int columns;
    const char* zone;
    std::vector<std::string> ticks;
  };
  // An hour over 6 columns makes 10 minutes each; the end of the range, 09:00 in the second case,
  // belongs to no column and gets no tick. In Berlin 01:00 UTC is already 03:00 local, so 03:00
  // follows 01:00 directly.
  const Case cases[] = {
      // Columns of 10 minutes from 08:05: 08:10 lies in the first column.
      {"within a column",
       "2025-01-15T08:05:00Z",
       "2025-01-15T09:05:00Z",
       6,
       "UTC",
       {"0 08:10", "1 08:20", "2 08:30", "3 08:40", "4 08:50", "5 09:00"}},
      {"on a column's start",
       "2025-01-15T08:00:00Z",
       "2025-01-15T09:00:00Z",
       6,
       "UTC",
       {"0 08:00", "1 08:10", "2 08:20", "3 08:30", "4 08:40", "5 08:50"}},
      // The clocks of Berlin skip 02:00 to 03:00 local on 2025-03-30.
      {"the hour the clocks skip",
       "2025-03-29T23:00:00Z",
       "2025-03-30T03:00:00Z",
       4,
       "Europe/Berlin",
       {"0 00:00", "1 01:00", "2 03:00", "3 04:00"}},
      {"days for more than three days",
       "2025-01-13T00:00:00Z",
       "2025-01-20T00:00:00Z",
       7,
       "UTC",
       {"0 01-13", "1 01-14", "2 01-15", "3 01-16", "4 01-17", "5 01-18", "6 01-19"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartData data(at(c.start), at(c.end), c.columns, {});
    EXPECT_EQ(ticksOf(data, c.zone, 1), c.ticks);
  }
  // Ticks keep `spacing` columns apart: every other 10 minutes is too close.
  ChartData spaced(at("2025-01-15T08:00:00Z"), at("2025-01-15T09:00:00Z"), 6, {});
  // Two columns are 20 minutes, and the expected step is a rounder 30 minutes, or three columns.
  EXPECT_EQ(ticksOf(spaced, "UTC", 2), (std::vector<std::string>{"0 08:00", "3 08:30"}));
}

TEST(ChartDataTest, ColumnsTakeTheHighestAndFillGapsFromTheLeft) {
  const int64_t start = at("2025-01-15T08:00:00Z");
  ChartRule rule{"policyTriggers[0] Memory", "%", 30, 80, 300};
  ChartData data(start, start + 40000, 4, {rule});  // 10 s a column
  const double none = std::nan("");
  const double averages[][1] = {{none}, {55}, {60}};
  // The offset divided by 10 s gives the column: the step at 0 goes to column 0, those at 10 s and
  // 15 s share column 1. There the highest demand and instance count win, 300 and 3, and the rule
  // keeps both ends, 55 and 60.
  data.AddStep({start, 100, 2, 1, 6, averages[0]});
  data.AddStep({start + 10000, 300, 3, 1, 6, averages[1]});
  data.AddStep({start + 15000, 200, 2, 1, 6, averages[2]});
  // Nothing in the last two columns: they repeat the second.
  HistoryRecord out;
  out.startTime = start + 12000;
  out.trigger.thresholdType = "upper";
  data.AddRecord(out);
  EXPECT_EQ(data.Column(0).instances, 2);
  EXPECT_TRUE(std::isnan(data.RuleHigh(0, 0)));
  EXPECT_EQ(data.Column(1).demand, 300);
  EXPECT_EQ(data.Column(1).instances, 3);
  EXPECT_EQ(data.RuleLow(1, 0), 55);
  EXPECT_EQ(data.RuleHigh(1, 0), 60);
  EXPECT_TRUE(data.Column(1).scaledOut);
  // Column 3 repeats the counts and averages of column 1 but not its scale-out mark, since an
  // action belongs to one moment.
  EXPECT_EQ(data.Column(3).instances, 3);
  EXPECT_EQ(data.RuleHigh(3, 0), 60);
  EXPECT_FALSE(data.Column(3).scaledOut);
}

TEST(ChartDataTest, ScalesAndLabelsAreRoundAndShort) {
  struct Case {
    double highest;
    int most;
    bool whole;
    double top;
    int count;
  };
  // 1100 in at most 5 steps takes 5 of 250; 23 in whole steps takes 5 of 5, as steps of 2 would
  // need 12 and only 10 are allowed. A highest value of 0 still gets one step up to 1, so the axis
  // never has zero height.
  const Case cases[] = {
      {1100, 5, false, 1250, 5}, {80, 5, false, 80, 4},      {3, 10, true, 3, 3},
      {23, 10, true, 25, 5},     {1000, 10, true, 1000, 10}, {0, 5, false, 1, 1},
      {0.3, 4, false, 0.3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highest);
    const AxisScale scale = NiceScale(c.highest, c.most, c.whole);
    EXPECT_DOUBLE_EQ(scale.top, c.top);
    EXPECT_EQ(scale.count, c.count);
    EXPECT_DOUBLE_EQ(scale.step * scale.count, scale.top);
  }
  // 9999 stays in full while 12000 is shortened to 12k. The suffixes end at E, so 1e22 falls back
  // to scientific notation.
  for (const auto& [value, label] : std::vector<std::pair<double, std::string>>{{0, "0"},
                                                                                {0.25, "0.25"},
                                                                                {950, "950"},
                                                                                {9999, "9999"},
                                                                                {12000, "12k"},
                                                                                {1500000, "1.5M"},
                                                                                {2e6, "2M"},
                                                                                {2.5e9, "2.5G"},
                                                                                {999e9, "999G"},
                                                                                {3e13, "30T"},
                                                                                {1e18, "1E"},
                                                                                {9.2e18, "9.2E"},
                                                                                {1e22, "1e+22"}}) {
    EXPECT_EQ(AxisLabel(value), label);
  }
}

}  // namespace
}  // namespace sandbox
