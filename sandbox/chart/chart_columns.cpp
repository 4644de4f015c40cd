/*
 * Squeezes a simulation's samples and scaling records into a fixed number of time columns, then
 * picks the columns that carry time labels. ChartColumns merges the samples, fills the gaps and
 * marks the records last; AxisTicks needs only the columns' start times, read on the local clock.
 */
#include "sandbox/chart/chart_columns.h"

#include <algorithm>

#include "sandbox/common/timestamp.h"

namespace sandbox {

std::vector<ChartColumn> ChartColumns(const Simulation& simulation, int columns) {
  std::vector<ChartColumn> result;
  const auto& samples = simulation.samples;
  if (samples.empty() || columns <= 0) return result;
  result.resize(static_cast<std::size_t>(columns));
  const int64_t first = simulation.TimeOf(0);
  // Columns span the samples' time, the last sample's step included.
  const int64_t span = samples.size() > 1 ? (simulation.TimeOf(samples.size() - 1) - first) *
                                                static_cast<int64_t>(samples.size()) /
                                                static_cast<int64_t>(samples.size() - 1)
                                          : 1;
  // Times outside the span go to the edge columns. Samples at 0, 60 and 120 s span 180 s, so of
  // six columns the last sample takes 120 * 6 / 180 = 4.
  auto columnOf = [&](int64_t millis) {
    const int64_t index = (millis - first) * columns / std::max<int64_t>(1, span);
    return static_cast<std::size_t>(std::clamp<int64_t>(index, 0, columns - 1));
  };
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i].startMillis = first + span * static_cast<int64_t>(i) / columns;
  }
  std::vector<bool> seen(result.size(), false);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const SimulationSample& sample = samples[i];
    const std::size_t index = columnOf(simulation.TimeOf(i));
    ChartColumn& column = result[index];
    column.demand = std::max(column.demand, static_cast<double>(sample.demand));
    // The first sample replaces the default count and later ones can only raise it; the limits are
    // those of the column's last sample.
    column.instances =
        seen[index] ? std::max<int64_t>(column.instances, sample.instances) : sample.instances;
    column.minCount = simulation.LimitsOf(sample).minCount;
    column.maxCount = simulation.LimitsOf(sample).maxCount;
    seen[index] = true;
  }
  // Columns narrower than a step repeat their neighbour on the left.
  for (std::size_t i = 1; i < result.size(); ++i) {
    if (!seen[i]) {
      const int64_t start = result[i].startMillis;
      result[i] = result[i - 1];
      result[i].startMillis = start;
    }
  }
  // Marked after the gaps are filled, so that no mark is copied into the empty columns to its
  // right.
  for (const HistoryRecord& record : simulation.records) {
    ChartColumn& column = result[columnOf(record.startTime)];
    if (record.status == "FAILED") column.failed = true;
    if (!record.scheduleType.empty() || record.trigger.triggerType == "PolicyChange") {
      column.byLimits = true;
    } else if (record.trigger.thresholdType == "upper") {
      column.scaledOut = true;
    } else {
      column.scaledIn = true;
    }
  }
  return result;
}

std::vector<AxisTick> AxisTicks(const std::vector<ChartColumn>& data, ZoneClock& clock,
                                int64_t spacing) {
  std::vector<AxisTick> ticks;
  if (data.size() < 2) return ticks;
  const int64_t span = data.back().startMillis - data.front().startMillis;
  const bool days = span > 3LL * 86400 * 1000;
  const int64_t intervals[] = {600, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};
  const int64_t perColumn = std::max<int64_t>(1, span / 1000 / static_cast<int64_t>(data.size()));
  int64_t interval = intervals[std::size(intervals) - 1];
  // The shortest interval at least `spacing` columns wide wins, else a week. For 24 hourly
  // columns, perColumn is 82800 / 24 = 3450, so a spacing of 6 gives 21600 s.
  for (int64_t candidate : intervals) {
    if (candidate / perColumn >= spacing) {
      interval = candidate;
      break;
    }
  }
  std::size_t free = 0;  // the first column a new tick may use
  int64_t previous = clock.LocalSeconds(data.front().startMillis / 1000) / interval;
  for (std::size_t i = 1; i < data.size(); ++i) {
    const int64_t local = clock.LocalSeconds(data[i].startMillis / 1000);
    // Rounds down for negative times too: -1 with an interval of 600 gives slot -1, where plain
    // division gives 0.
    const int64_t slot = (local >= 0 ? local : local - interval + 1) / interval;
    if (slot != previous && i >= free) {
      // The boundary itself, which lies within this column.
      const std::string text = FormatLocal(slot * interval, 0);  // "2025-01-15 14:00"
      ticks.push_back({i, days ? text.substr(5, 5) : text.substr(11, 5)});
      free = i + static_cast<std::size_t>(spacing);
    }
    // Moves on even when a label had no room, so that a skipped boundary is not labelled late.
    previous = slot;
  }
  return ticks;
}

}  // namespace sandbox
