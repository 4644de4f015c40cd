#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/engine/run_summary.h"
#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/zone_clock.h"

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
