#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/engine/scaling_engine.h"

namespace sandbox {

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

}  // namespace sandbox
