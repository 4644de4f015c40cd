/*
 * Reduces a run to a fixed number of time columns and works out round values and labels for its
 * axes. AddStep gathers figures for one open column, flush writes them into the arrays once
 * another column opens or a reader asks, and fill then copies values rightwards into columns that
 * no step reached. Reading therefore completes the data: the const accessors change mutable state,
 * so two threads may not read one ChartData at once without a lock. AddRecord sets its flags
 * directly, apart from that path.
 */
#include "sandbox/chart/chart_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "sandbox/common/timestamp.h"
#include "sandbox/common/wide_int.h"

namespace sandbox {
namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

}  // namespace

ChartData::ChartData(int64_t startMillis, int64_t endMillis, int columns,
                     std::vector<ChartRule> rules)
    : startMillis_(startMillis),
      endMillis_(std::max(endMillis, startMillis + 1)),
      rules_(std::move(rules)) {
  const std::size_t count = static_cast<std::size_t>(std::max(1, columns));
  columns_.resize(count);
  // Column i starts at the first millisecond ColumnOf puts in it.
  const Int128 span = endMillis_ - startMillis_;
  const Int128 columnCount = static_cast<Int128>(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Rounding up here mirrors the rounding down in ColumnOf. With a span of 10 ms and 3 columns
    // the starts are 0, 4 and 7, and ColumnOf gives 3 * 3 / 10 = 0 at 3 ms and 4 * 3 / 10 = 1 at 4
    // ms. AddStep relies on this match when it compares a step with the column starts instead of
    // dividing.
    const Int128 scaled = span * static_cast<Int128>(i);
    columns_[i].startMillis =
        startMillis_ + static_cast<int64_t>((scaled + columnCount - 1) / columnCount);
  }
  // A low above its high stands for "no average yet", and the first real average replaces both.
  openLow_.assign(rules_.size(), std::numeric_limits<double>::infinity());
  openHigh_.assign(rules_.size(), -std::numeric_limits<double>::infinity());
  ruleLow_.assign(count * rules_.size(), kNone);
  ruleHigh_.assign(count * rules_.size(), kNone);
  seen_.assign(count, false);
}

int ChartData::ColumnOf(int64_t timeMillis) const {
  if (timeMillis <= startMillis_) return 0;
  const Int128 index = static_cast<Int128>(timeMillis - startMillis_) *
                       static_cast<Int128>(columns_.size()) /
                       static_cast<Int128>(endMillis_ - startMillis_);
  return static_cast<int>(std::min<Int128>(index, static_cast<Int128>(columns_.size()) - 1));
}

void ChartData::AddStep(const ChartStep& step) {
  // Steps come in time order: most stay in the open column, whose figures
  // are kept apart and written into the column when the next one opens.
  if (step.timeMillis < openStart_ || step.timeMillis >= openEnd_) {
    // The first step always gets here, because the open span begins as the empty [0, 0); flush
    // then has nothing to write.
    flush();
    open_ = static_cast<std::size_t>(ColumnOf(step.timeMillis));
    // The outer columns reach to the ends of the integer range, as ColumnOf clamps times outside
    // the window into them.
    openStart_ = open_ == 0 ? INT64_MIN : columns_[open_].startMillis;
    openEnd_ = open_ + 1 < columns_.size() ? columns_[open_ + 1].startMillis : INT64_MAX;
  }
  openDemand_ = std::max(openDemand_, step.demand);
  openInstances_ = std::max(openInstances_, step.instances);
  // Limits are overwritten, so the last step decides, while demand and instances keep their peaks.
  openMinCount_ = step.minCount;
  openMaxCount_ = step.maxCount;
  const std::size_t rules = std::min(rules_.size(), step.averages.size());
  for (std::size_t rule = 0; rule < rules; ++rule) {
    const double average = step.averages[rule];
    if (std::isnan(average)) continue;
    openLow_[rule] = std::min(openLow_[rule], average);
    openHigh_[rule] = std::max(openHigh_[rule], average);
  }
  openSteps_ = true;
  anyStep_ = true;
  filled_ = false;
}

void ChartData::flush() const {
  if (!openSteps_) return;
  ChartColumn& column = columns_[open_];
  // A column written before keeps the greater value; a new one takes the open value outright.
  column.demand = seen_[open_] ? std::max(column.demand, openDemand_) : openDemand_;
  column.instances = seen_[open_] ? std::max(column.instances, openInstances_) : openInstances_;
  column.minCount = openMinCount_;
  column.maxCount = openMaxCount_;
  for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
    if (openLow_[rule] > openHigh_[rule]) continue;  // no average in the column
    float& low = ruleLow_[open_ * rules_.size() + rule];
    float& high = ruleHigh_[open_ * rules_.size() + rule];
    // NaN has to be replaced rather than compared, since std::min with NaN as its first argument
    // returns NaN.
    low = std::isnan(low) ? static_cast<float>(openLow_[rule])
                          : std::min(low, static_cast<float>(openLow_[rule]));
    high = std::isnan(high) ? static_cast<float>(openHigh_[rule])
                            : std::max(high, static_cast<float>(openHigh_[rule]));
  }
  seen_[open_] = true;
  openSteps_ = false;
  openDemand_ = -std::numeric_limits<double>::infinity();
  openInstances_ = INT64_MIN;
  std::fill(openLow_.begin(), openLow_.end(), std::numeric_limits<double>::infinity());
  std::fill(openHigh_.begin(), openHigh_.end(), -std::numeric_limits<double>::infinity());
}

// Flags add up over the actions of a column, and a failed action also sets the flag of its kind.
// Actions of a schedule or a policy change are sorted out first, whatever their threshold type; of
// the rest, all but "upper" count as scaling in.
void ChartData::AddRecord(const HistoryRecord& record) {
  ChartColumn& column = columns_[static_cast<std::size_t>(ColumnOf(record.startTime))];
  if (record.status == "FAILED") column.failed = true;
  if (!record.scheduleType.empty() || record.trigger.triggerType == "PolicyChange") {
    column.byLimits = true;
  } else if (record.trigger.thresholdType == "upper") {
    column.scaledOut = true;
  } else {
    column.scaledIn = true;
  }
}

void ChartData::fill() const {
  if (filled_) return;
  flush();
  filled_ = true;
  for (std::size_t i = 1; i < columns_.size(); ++i) {
    // Going left to right carries a value across a wide gap: with steps in columns 0 and 3 only,
    // column 1 copies 0 and column 2 copies 1. Columns before the first step have nothing to copy
    // and keep zeros and NaN. Action flags are not copied, so a mark stays in its own column.
    if (seen_[i] || !seen_[i - 1]) continue;
    ChartColumn& column = columns_[i];
    const ChartColumn& left = columns_[i - 1];
    column.demand = left.demand;
    column.instances = left.instances;
    column.minCount = left.minCount;
    column.maxCount = left.maxCount;
    for (std::size_t rule = 0; rule < rules_.size(); ++rule) {
      ruleLow_[i * rules_.size() + rule] = ruleLow_[(i - 1) * rules_.size() + rule];
      ruleHigh_[i * rules_.size() + rule] = ruleHigh_[(i - 1) * rules_.size() + rule];
    }
    seen_[i] = true;
  }
}

const ChartColumn& ChartData::Column(int index) const {
  fill();
  return columns_[static_cast<std::size_t>(index)];
}

double ChartData::RuleLow(int index, std::size_t rule) const {
  fill();
  return ruleLow_[static_cast<std::size_t>(index) * rules_.size() + rule];
}

double ChartData::RuleHigh(int index, std::size_t rule) const {
  fill();
  return ruleHigh_[static_cast<std::size_t>(index) * rules_.size() + rule];
}

std::vector<AxisTick> AxisTicks(const ChartData& data, ZoneClock& clock, int spacing) {
  std::vector<AxisTick> ticks;
  const int columns = data.Width();
  if (columns < 2) return ticks;
  const int64_t span = (data.EndMillis() - data.StartMillis()) / 1000;
  const bool days = span > 3LL * 86400;
  const int64_t intervals[] = {600, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};
  int64_t interval = intervals[std::size(intervals) - 1];
  // For one day on 870 columns with a spacing of 70, candidate * 870 must reach 70 * 86400. The
  // first to do so is 7200, which puts ticks 72.5 columns apart. If none does, the week set above
  // stays.
  for (int64_t candidate : intervals) {
    // Ticks of this interval lie candidate × columns / span columns apart.
    if (static_cast<double>(candidate) * static_cast<double>(columns) >=
        static_cast<double>(spacing) * static_cast<double>(span)) {
      interval = candidate;
      break;
    }
  }
  // Integer division rounds towards zero, so negative times are adjusted to round down: -1 with an
  // interval of 600 gives -600 / 600 = -1, not 0.
  auto slotOf = [interval](int64_t local) {
    return local >= 0 ? local / interval : (local - interval + 1) / interval;
  };
  // Local midnights, for days; weeks start on Mondays (1970-01-05).
  const int64_t shift = interval == 604800 ? 4 * 86400 : 0;
  auto localOf = [&](int column) {
    return clock.LocalSeconds(data.Column(column).startMillis / 1000) - shift;
  };
  int nextFree = 0;  // the first column a new tick may use
  int64_t previous = slotOf(localOf(0));
  // A chart that starts exactly on a boundary shows no change of slot there, so column 0 gets its
  // tick here.
  if (localOf(0) - previous * interval == 0) {
    ticks.push_back({0, ""});
    nextFree = spacing;
  }
  // The end of the window closes the last column.
  for (int i = 1; i <= columns; ++i) {
    const int64_t local =
        i == columns ? clock.LocalSeconds(data.EndMillis() / 1000) - shift : localOf(i);
    const int64_t slot = slotOf(local);
    if (slot == previous) continue;
    previous = slot;
    // The boundary lies in the column on the left unless this column
    // starts on it.
    const int column = local - slot * interval == 0 ? i : i - 1;
    if (column < nextFree || column == columns) continue;
    ticks.push_back({column, ""});
    nextFree = column + spacing;
  }
  // The text is worked out again from the column's start. With hourly ticks, a column starting at
  // 13:58 is in the slot of 13:00, which lies before it, so the label moves on to 14:00.
  for (AxisTick& tick : ticks) {
    const int64_t local = localOf(tick.column);
    int64_t boundary = slotOf(local) * interval;
    if (boundary < local) boundary += interval;                 // the boundary within the column
    const std::string text = FormatLocal(boundary + shift, 0);  // "2025-01-15 14:00"
    tick.text = days ? text.substr(5, 5) : text.substr(11, 5);
  }
  return ticks;
}

AxisScale NiceScale(double highest, int most, bool whole) {
  most = std::max(1, most);
  // The negated test catches NaN along with zero and negative values, none of which log10 could
  // use below.
  if (!(highest > 0) || !std::isfinite(highest)) return {1, 1, 1};
  const double rough = highest / most;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  if (whole) power = std::max(1.0, power);
  // For 130 and at most 4 steps, rough is 32.5 and power 10: steps of 10, 20 and 25 need 13, 7 and
  // 6 of them, but 50 needs 3, so the top is 150. The second round serves values such as 390,
  // where 50 needs 8 steps and 100 only 4.
  for (int round = 0; round < 2; ++round, power *= 10) {
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
      if (whole && factor == 2.5) continue;
      const double step = factor * power;
      // The small allowance keeps a quotient that rounding left just above a whole number from
      // costing an extra step.
      const int count = static_cast<int>(std::ceil(highest / step - 1e-9));
      if (count <= most) return {step * std::max(1, count), step, std::max(1, count)};
    }
  }
  return {highest, highest / most, most};
}

std::string AxisLabel(double value) {
  char text[32];
  const double magnitude = std::fabs(value);
  const struct {
    double scale;
    const char* suffix;
  } units[] = {{1e18, "E"}, {1e15, "P"}, {1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
  for (const auto& unit : units) {
    // Thousands get their suffix only from 10000 on: 9500 is written in full and 15000 as 15k. The
    // larger units start at one, as in 2.5M.
    if (magnitude >= unit.scale * (unit.scale == 1e3 ? 10 : 1)) {
      const double scaled = value / unit.scale;
      std::snprintf(text, sizeof text, std::fabs(scaled) < 10 ? "%.1f%s" : "%.0f%s", scaled,
                    unit.suffix);
      std::string out = text;
      if (const std::size_t dot = out.find(".0"); dot != std::string::npos) out.erase(dot, 2);
      // Past the largest unit, a power of ten keeps the label short.
      if (out.size() > 5) std::snprintf(text, sizeof text, "%.0e", value), out = text;
      return out;
    }
  }
  std::snprintf(text, sizeof text, magnitude != 0 && magnitude < 10 ? "%.2g" : "%.0f", value);
  return text;
}

}  // namespace sandbox
