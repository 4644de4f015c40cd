/*
 * Condenses a simulation into what its charts print: columns of equal time, totals with their text
 * lines, and labels for the time axis. ChartColumns and Summarize walk the samples and records
 * separately but sort actions by the same test, so a change to that test belongs in both.
 * AxisTicks reads only the start times of finished columns, and SummaryLines formats a finished
 * summary. No state outlives a call.
 */
#include "sandbox/chart_columns.h"

#include <algorithm>
#include <cstdio>

#include "sandbox/timestamp.h"

namespace sandbox {

std::vector<ChartColumn> ChartColumns(const Simulation& simulation, int columns) {
  std::vector<ChartColumn> result;
  const auto& samples = simulation.samples;
  if (samples.empty() || columns <= 0) return result;
  result.resize(static_cast<std::size_t>(columns));
  const int64_t first = samples.front().timeMillis;
  // Columns span the samples' time, the last sample's step included.
  const int64_t span = samples.size() > 1 ? (samples.back().timeMillis - first) *
                                                static_cast<int64_t>(samples.size()) /
                                                static_cast<int64_t>(samples.size() - 1)
                                          : 1;
  // The span above stretches the time from first to last sample by n/(n-1): six samples 10 s apart
  // cover 50000 ms, which becomes 60000. With 3 columns the last sample then falls at 50000 * 3 /
  // 60000 = 2. The clamp keeps a record from outside that time within the vector, in the first or
  // last column.
  auto columnOf = [&](int64_t millis) {
    const int64_t index = (millis - first) * columns / std::max<int64_t>(1, span);
    return static_cast<std::size_t>(std::clamp<int64_t>(index, 0, columns - 1));
  };
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i].startMillis = first + span * static_cast<int64_t>(i) / columns;
  }
  std::vector<bool> seen(result.size(), false);
  for (const SimulationSample& sample : samples) {
    const std::size_t index = columnOf(sample.timeMillis);
    ChartColumn& column = result[index];
    column.demand = std::max(column.demand, static_cast<double>(sample.demand));
    column.instances =
        seen[index] ? std::max<int64_t>(column.instances, sample.instances) : sample.instances;
    column.minCount = sample.minCount;
    column.maxCount = sample.maxCount;
    seen[index] = true;
  }
  // Columns narrower than a step repeat their neighbour on the left.
  for (std::size_t i = 1; i < result.size(); ++i) {
    // The first sample has index 0, so column 0 is filled and each gap finds a finished neighbour.
    // This runs before the records are marked, or an action's flags would spread into the empty
    // columns after it.
    if (!seen[i]) {
      const int64_t start = result[i].startMillis;
      result[i] = result[i - 1];
      result[i].startMillis = start;
    }
  }
  for (const HistoryRecord& record : simulation.records) {
    ChartColumn& column = result[columnOf(record.startTime)];
    if (record.status == "FAILED") column.failed = true;
    // A schedule or a policy change takes precedence over the threshold; of the rest, whatever is
    // not "upper" counts as scaling in. The failed flag comes on top of the direction.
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

// Each sample stands for stepSeconds of the run: 360 samples of 10 s at 3 instances make 3
// instance-hours. Time at the maximum is judged by the maximum in force at the sample, the fixed
// hours by policyMaximum throughout.
SimulationSummary Summarize(const Simulation& simulation, int64_t stepSeconds,
                            int64_t policyMaximum) {
  SimulationSummary summary;
  summary.policyMaximum = policyMaximum;
  for (const HistoryRecord& record : simulation.records) {
    ++summary.actions;
    if (record.status == "FAILED") ++summary.failed;
    if (record.status == "REALIZING") ++summary.inProgress;
    if (!record.scheduleType.empty() || record.trigger.triggerType == "PolicyChange") {
      ++summary.byLimits;
    } else if (record.trigger.thresholdType == "upper") {
      ++summary.scaledOut;
    } else {
      ++summary.scaledIn;
    }
  }
  for (const SimulationSample& sample : simulation.samples) {
    summary.seconds += stepSeconds;
    if (sample.instances >= sample.maxCount) summary.secondsAtMaximum += stepSeconds;
    summary.instanceHours += static_cast<double>(sample.instances * stepSeconds) / 3600;
  }
  summary.fixedMaximumHours =
      static_cast<double>(policyMaximum) * static_cast<double>(summary.seconds) / 3600;
  return summary;
}

std::string HumanDuration(int64_t seconds) {
  const int64_t hours = seconds / 3600;
  const int64_t minutes = seconds % 3600 / 60;
  if (hours > 0) return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
  if (minutes > 0) return std::to_string(minutes) + "m";
  return std::to_string(seconds) + "s";
}

std::vector<std::string> SummaryLines(const SimulationSummary& summary) {
  char line[200];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line,
                "Actions: %d (%d out, %d in, %d by schedules or limits); %d failed, %d in progress",
                summary.actions, summary.scaledOut, summary.scaledIn, summary.byLimits,
                summary.failed, summary.inProgress);
  lines.push_back(line);
  const double share = summary.seconds == 0
                           ? 0
                           : 100.0 * static_cast<double>(summary.secondsAtMaximum) /
                                 static_cast<double>(summary.seconds);
  std::snprintf(line, sizeof line, "At the maximum: %s of %s (%.1f %%)",
                HumanDuration(summary.secondsAtMaximum).c_str(),
                HumanDuration(summary.seconds).c_str(), share);
  lines.push_back(line);
  // The share of the fixed hours that the run used: 30 of 120 hours print as 25.0 %.
  const double saving = summary.fixedMaximumHours == 0
                            ? 0
                            : 100.0 * summary.instanceHours / summary.fixedMaximumHours;
  std::snprintf(line, sizeof line,
                "Instance-hours: %.1f, against %.1f at a fixed %lld instances (%.1f %%)",
                summary.instanceHours, summary.fixedMaximumHours,
                static_cast<long long>(summary.policyMaximum), saving);
  lines.push_back(line);
  return lines;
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
  // Takes the first interval at least `spacing` columns wide. A day in 96 columns has 85500 s
  // between first and last start, so 890 s per column; with a spacing of 8, 3600 s is 4 columns
  // and 7200 s is 8, which wins. If none is wide enough, a week stays.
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
    // Rounds down for local times before 1970 too, where plain division would round towards zero:
    // -1 s falls in slot -1, not 0.
    const int64_t slot = (local >= 0 ? local : local - interval + 1) / interval;
    if (slot != previous && i >= free) {
      // The boundary itself, which lies within this column.
      const std::string text = FormatLocal(slot * interval, 0);  // "2025-01-15 14:00"
      ticks.push_back({i, days ? text.substr(5, 5) : text.substr(11, 5)});
      free = i + static_cast<std::size_t>(spacing);
    }
    // Also advanced when a tick was dropped for lack of room; otherwise the next free column would
    // get a label for a boundary passed earlier.
    previous = slot;
  }
  return ticks;
}

}  // namespace sandbox
