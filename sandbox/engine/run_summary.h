#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/engine/zone_clock.h"

namespace sandbox {

// Two rule actions in opposite directions, the second within two cool-downs
// of the first: flapping.
struct Reversal {
  int64_t firstMillis = 0;  // start of the first action
  int64_t secondMillis = 0;
  std::size_t firstRule = 0;  // index in the policy's rules
  std::size_t secondRule = 0;
  bool firstOut = false;  // the first scaled out and the second in, or the other way round
};

// [fromMillis, toMillis): a time within a simulation.
struct TimeSpan {
  int64_t fromMillis = 0;
  int64_t toMillis = 0;
};

// What a run did and how well, as the engine counted it step by step:
// the figures of the charts' summary, and of anything else that judges a
// policy by its run.
struct SimulationSummary {
  int64_t actions = 0;
  int64_t scaledOut = 0;
  int64_t scaledIn = 0;
  int64_t byLimits = 0;  // by a schedule, or to bring the count within the limits
  int64_t failed = 0;
  int64_t inProgress = 0;
  int64_t seconds = 0;  // the simulated time: the steps times the step length
  int64_t secondsAtMaximum = 0;
  // At the maximum in force and still breaching upward: a rule's window
  // average above its upper threshold (the time the policy lets the
  // application run short), and the spans of that time.
  int64_t secondsUnderProvisioned = 0;
  std::vector<TimeSpan> underProvisioned;
  // A rule action that reverses the previous rule action (out after in, or
  // in after out) and starts within twice the cool-down that followed that
  // action, at least two minutes; failed actions, which change nothing,
  // count neither way.
  std::vector<Reversal> reversals;
  double instanceHours = 0;
  // The largest instance maximum in force at any step (of the policy or of
  // a schedule; a count above it, before the limits are enforced, counts
  // too): the cost of a fixed count that is never short.
  int64_t largestMaximum = 0;
  double fixedMaximumHours = 0;          // largestMaximum for the whole run
  std::vector<std::string> ruleMetrics;  // the metric of each rule, by index

  // instanceHours as a share of fixedMaximumHours, 0 to 100.
  double CostPercent() const;
};

// "2h 10m", "45m", "30s": a span of seconds for people.
std::string HumanDuration(int64_t seconds);

// The summary as the charts print it, one line each: the actions; the
// reversals, with the first few listed in the local time of `clock`; the
// time at the maximum and under-provisioned; the instance-hours against a
// fixed count at the largest maximum.
std::vector<std::string> SummaryLines(const SimulationSummary& summary, ZoneClock& clock);

}  // namespace sandbox
