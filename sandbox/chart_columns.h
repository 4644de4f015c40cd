#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/scaling_engine.h"
#include "sandbox/zone_clock.h"

namespace sandbox {

// The simulation squeezed into a number of columns of equal time, for a
// chart: what each column shows.
struct ChartColumn {
  int64_t startMillis = 0;
  double demand = 0;      // the highest in the column
  int64_t instances = 0;  // the highest in the column
  int64_t minCount = 0;   // limits at the column's end
  int64_t maxCount = 0;
  bool scaledOut = false;
  bool scaledIn = false;
  bool byLimits = false;  // an action of a schedule or of the limits
  bool failed = false;
};

std::vector<ChartColumn> ChartColumns(const Simulation& simulation, int columns);

// Totals of a simulation for the chart's summary.
struct SimulationSummary {
  int actions = 0;
  int scaledOut = 0;
  int scaledIn = 0;
  int byLimits = 0;
  int failed = 0;
  int inProgress = 0;
  int64_t secondsAtMaximum = 0;
  int64_t seconds = 0;
  double instanceHours = 0;
  double fixedMaximumHours = 0;  // the policy's maximum all the time
  int64_t policyMaximum = 0;
};

SimulationSummary Summarize(const Simulation& simulation, int64_t stepSeconds,
                            int64_t policyMaximum);

// "2h 10m", "45m", "30s": a span of seconds for people.
std::string HumanDuration(int64_t seconds);

// The summary as the charts print it, one line each: the actions, the time
// at the maximum, the instance-hours against a fixed count at the maximum.
std::vector<std::string> SummaryLines(const SimulationSummary& summary);

// What a chart of a simulation says besides its data.
struct ChartDescription {
  std::string title;
  std::string demandLabel;  // "Demand of Throughput (requests/s)"
  std::string zoneName;     // the zone of the time axis
  int64_t stepSeconds = 10;
  int64_t policyMaximum = 0;
};

// A label of the time axis under `column`.
struct AxisTick {
  std::size_t column = 0;
  std::string text;  // "14:00" for charts of up to three days, "01-15" for longer ones
};

// Ticks at the columns where the local time of `clock` passes a multiple of
// the smallest round interval (10 minutes to a week) that keeps ticks at
// least `spacing` columns apart.
std::vector<AxisTick> AxisTicks(const std::vector<ChartColumn>& data, ZoneClock& clock,
                                int64_t spacing);

}  // namespace sandbox
