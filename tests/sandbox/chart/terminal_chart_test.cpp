#include "sandbox/chart/terminal_chart.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sandbox/common/text_layout.h"

namespace sandbox {
namespace {

constexpr int64_t kStart = 1736928000000;  // 2025-01-15 08:00 UTC
constexpr int64_t kHour = 3600000;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The characters of `line`, each a string, for finding columns.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    while (i + length < line.size() &&
           (static_cast<unsigned char>(line[i + length]) & 0xc0) == 0x80) {
      ++length;
    }
    cells.push_back(line.substr(i, length));
    i += length;
  }
  return cells;
}

// A day of steps: the first half at `low` instances and demand, the second
// at `high`, the Memory rule's average rising from 10 to 90 %.
struct Day {
  Day(int width, int64_t low, int64_t high, int64_t maximum)
      : data(kStart, kStart + 24 * kHour, TerminalChartColumns(width),
             {{"policyTriggers[0] Memory", "%", 30, 80, 300}}) {
    for (int64_t step = 0; step < 24 * 6; ++step) {
      const bool second = step >= 12 * 6;
      const double average[] = {10 + 80.0 * static_cast<double>(step) / (24 * 6)};
      data.AddStep({kStart + step * 600000, static_cast<double>(second ? high : low),
                    second ? high : low, 1, maximum, average});
    }
  }
  std::string Render(int width, std::string title = "A day") {
    ChartDescription chart{std::move(title), "Demand (requests per second)", "UTC", {"Actions: 0"}};
    const ChartRun runs[] = {{&data, "policy.json", {}}};
    ZoneClock clock("UTC");
    return RenderTerminalChart(chart, runs, clock, width);
  }
  ChartData data;
};

TEST(TerminalChartTest, EveryLineFitsTheWidth) {
  for (int width : {40, 57, 80, 131}) {
    SCOPED_TRACE(width);
    Day day(width, 2, 6, 6);
    const std::string text =
        day.Render(width,
                   "Simulation of a-policy-with-a-rather-long-name.json under the built-in "
                   "working day: 24 hours from 2025-01-15 08:00 (UTC), steps of 10 s");
    for (const std::string& line : linesOf(text)) {
      EXPECT_LE(DisplayColumns(line), static_cast<std::size_t>(width)) << line;
    }
  }
}

TEST(TerminalChartTest, WideValuesKeepTheAxisInPlaceAndSmallCountsShow) {
  // Demand in the billions and a maximum of 2 billion instances beside 3.
  Day day(80, 3, 2000000000, 2000000000);
  const std::vector<std::string> lines = linesOf(day.Render(80));
  int axisRows = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> cells = cellsOf(line);
    if (cells.size() < 8) continue;
    const std::string& axis = cells[7];
    if (axis == "┤" || axis == "│" || axis == "┼" || axis == "└") ++axisRows;
    for (std::size_t i = 0; i < 7 && i < cells.size(); ++i) {
      EXPECT_TRUE(cells[i] != "┤" && cells[i] != "│" && cells[i] != "┼") << line;
    }
  }
  EXPECT_GE(axisRows, 20);
  // The demand's top label is short: 2G, not 2000000000.
  EXPECT_NE(std::find(
                lines.begin(), lines.end(),
                std::string("    2G ┤") + std::string(36, ' ') +
                    [] {
                      std::string bar;
                      for (int i = 0; i < 36; ++i) bar += "█";
                      return bar;
                    }()),
            lines.end());
  // The lowest instance row: 3 of 2 billion still shows in the first half.
  auto row = std::find_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("events", 0) == 0; });
  ASSERT_NE(row, lines.begin());
  const std::vector<std::string> lowest = cellsOf(*(row - 1));
  EXPECT_EQ(lowest[8], "▁");
  EXPECT_EQ(lowest[8 + 71], "█");
}

TEST(TerminalChartTest, ARulePanelDrawsItsMetricAgainstItsThresholds) {
  Day day(80, 2, 6, 6);
  const std::vector<std::string> lines = linesOf(day.Render(80));
  auto heading =
      std::find(lines.begin(), lines.end(),
                "policyTriggers[0] Memory (%) per instance, averaged over 300 s; ┈ its thresholds");
  ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_EQ(*(heading + 1), "  30 and 80 %");
  // Rows of 20 %: 80 in the fourth from the bottom, 30 in the second; the
  // average rises from 10 % to 89 %, so the top row fills only at the end.
  auto starts = [&](int row, const std::string& prefix) {
    return (heading + row)->rfind(prefix, 0) == 0;
  };
  EXPECT_TRUE(starts(2, "   100 ┤    "));
  EXPECT_TRUE(starts(3, "    80 ┼┈┈┈┈"));  // the dashed line where the metric is below
  EXPECT_TRUE(starts(4, "       │    "));
  EXPECT_TRUE(starts(5, "    30 ┼┈┈┈┈"));
  EXPECT_TRUE(starts(6, "       │▄▅▅▆"));  // 10 % is half the lowest row
  EXPECT_EQ(cellsOf(*(heading + 2)).back(), "▄");
  EXPECT_EQ(cellsOf(*(heading + 3)).back(), "█");
}

}  // namespace
}  // namespace sandbox
