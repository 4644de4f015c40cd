#include "sandbox/chart/terminal_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sandbox {
namespace {

constexpr int kMargin = 7;  // the value labels left of the axis line
constexpr int kDemandRows = 5;
constexpr int kMostInstanceRows = 10;
const char* const kEighths[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

std::string label(const std::string& text) {
  std::string out(
      static_cast<std::size_t>(std::max<int>(0, kMargin - 1 - static_cast<int>(text.size()))), ' ');
  return out + text + " ";
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// A round top for the demand scale: 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6 or 8
// times a power of ten.
double roundUp(double value) {
  if (value <= 0) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double factor : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
    if (factor * power >= value * (1 - 1e-9)) return factor * power;
  }
  return 10 * power;
}

}  // namespace

std::string RenderTerminalChart(const Simulation& simulation, const ChartDescription& chart,
                                ZoneClock& clock, int width) {
  const int columns = std::max(40, width) - kMargin - 1;
  const std::vector<ChartColumn> data = ChartColumns(simulation, columns);
  std::string out = chart.title + "\n\n";
  if (data.empty()) return out + "Nothing to show: the window holds no step.\n";

  double peak = 0;
  int64_t highest = 1;
  for (const ChartColumn& column : data) {
    peak = std::max(peak, column.demand);
    highest = std::max({highest, column.maxCount, column.instances});
  }
  const double top = roundUp(peak);
  out += chart.demandLabel + "\n";
  for (int row = kDemandRows - 1; row >= 0; --row) {
    out += label(row == kDemandRows - 1 ? number(top) : row == 0 ? "0" : "") + "│";
    for (const ChartColumn& column : data) {
      const int eighths = static_cast<int>(std::lround(column.demand / top * kDemandRows * 8));
      out += kEighths[std::clamp(eighths - row * 8, 0, 8)];
    }
    out += "\n";
  }

  // One row per instance, or per a few when the limits are high.
  // Rounded up without an overflow, whatever the largest count.
  auto dividedUp = [](int64_t value, int64_t by) { return value / by + (value % by != 0); };
  const int64_t perRow = dividedUp(highest, kMostInstanceRows);
  const int64_t rows = dividedUp(highest, perRow);
  out += "Instances (█ running, ▓ of them the minimum, ░ room to the maximum)\n";
  for (int64_t row = rows; row >= 1; --row) {
    // The top row's level may pass 2^63 - 1: it stands for the largest count.
    const int64_t level = perRow > INT64_MAX / row ? INT64_MAX : row * perRow;
    out += label(row == rows || row == 1 ? std::to_string(level) : "") + "│";
    for (const ChartColumn& column : data) {
      if (column.instances >= level) {
        out += level <= column.minCount ? "▓" : "█";
      } else if (level <= column.maxCount) {
        out += "░";
      } else {
        out += " ";
      }
    }
    out += "\n";
  }
  out += label("events") + "│";
  for (const ChartColumn& column : data) {
    if (column.failed) {
      out += "x";
    } else if (column.scaledOut && column.scaledIn) {
      out += "↕";
    } else if (column.scaledOut) {
      out += "▲";
    } else if (column.scaledIn) {
      out += "▼";
    } else if (column.byLimits) {
      out += "◆";
    } else {
      out += " ";
    }
  }
  out += "\n" + std::string(kMargin, ' ') + "└";
  for (int i = 0; i < columns; ++i) out += "─";
  out += "\n";

  std::string axis(static_cast<std::size_t>(kMargin + 1 + columns) + 6, ' ');
  for (const AxisTick& tick : AxisTicks(data, clock, 10)) {
    axis.replace(static_cast<std::size_t>(kMargin + 1) + tick.column, tick.text.size(), tick.text);
  }
  while (!axis.empty() && axis.back() == ' ') axis.pop_back();
  out += axis + "\n";
  out += std::string(kMargin + 1, ' ') + "time in " + chart.zoneName +
         "; ▲ scale out, ▼ scale in, ↕ both, ◆ schedule or limits, x failed\n\n";
  for (const std::string& line : SummaryLines(simulation.summary, clock)) {
    out += line + "\n";
  }
  return out;
}

}  // namespace sandbox
