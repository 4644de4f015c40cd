#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/engine/history_record.h"
#include "sandbox/engine/workload.h"
#include "sandbox/policy/scaling_policy.h"

namespace sandbox {

// The span of a simulation: steps at start, start + step, ... before end.
struct SimulationWindow {
  int64_t startMillis = 0;
  int64_t endMillis = 0;
  int64_t stepSeconds = 10;
};

// A time during which the policy was disabled: [fromMillis, toMillis).
struct PausedSpan {
  int64_t fromMillis = 0;
  int64_t toMillis = INT64_MAX;
};

struct EngineSettings {
  int64_t initialInstances = 2;  // what the application runs when the policy takes over
  uint64_t seed = 15;            // chooses the actions that are slow or fail
  std::vector<PausedSpan> paused;
  bool keepSamples = true;  // record the timeline for charts
  int slowPercent = 10;     // share of actions that take 20 to 60 seconds
  int failurePercent = 5;   // share of actions that fail
};

// The state after one step, for charts.
struct SimulationSample {
  int64_t timeMillis = 0;
  float demand = 0;  // of the first rule's metric (Throughput without rules)
  int32_t instances = 0;
  int32_t minCount = 0;  // limits in force
  int32_t maxCount = 0;
};

struct Simulation {
  std::vector<HistoryRecord> records;  // oldest first
  std::vector<SimulationSample> samples;
  std::string demandMetric;
};

// Runs the scaling engine: what the auto-scaling service does with `policy`
// while the application sees `workload`, step by step over `window`.
//
// At each step, in this order:
//  1. Limits. A specific date in force (from its start to its end, in its
//     zone's local time) sets the instance limits, else a recurring
//     schedule in force (on its weekdays, from its start to its end time of
//     the local day), else the policy's own; the first in the policy wins
//     among several of a kind. When the count is outside the limits in
//     force, the engine scales to the nearest limit at once: the reason is
//     the schedule that began (or ended), or "PolicyChange" when the policy
//     has just taken effect (the first step, or the step after a pause).
//  2. Metrics. Each rule's metric is observed per instance (ObservedValue of
//     the demand shared over the current count) and averaged over the rule's
//     statWindow; a rule has no average until its first full window.
//  3. Breaches. A rule breaches upward when its average has stayed above
//     upperThreshold for breachDuration seconds (every step of that time),
//     downward when below lowerThreshold for as long.
//  4. Rule actions. A breach scales by the rule's step: changeCapacity adds
//     instanceStepCountUp or removes instanceStepCountDown instances;
//     changePercentage changes the count by that percentage of the current
//     count, rounded up, at least one; the result is clamped to the limits
//     in force, and a breach that would not change the count does nothing.
//     When rules compete in one step, scaling out wins over scaling in;
//     among rules of one direction the one that leaves the most instances
//     wins, the earlier rule on a tie.
//  5. Cool-down. After a rule action (also a failed one) no rule action of
//     any rule, in either direction, starts for the stepUpCoolDownSecs
//     (after scaling out) or stepDownCoolDownSecs (after scaling in) of the
//     rule that acted. Cool-downs never hold back the limits of step 1, and
//     limit actions start none.
//  6. One action at a time: while an action is in progress nothing else
//     starts; limits are enforced at the first step after it.
// The count changes when an action starts. Most actions take 1 to 3
// seconds; from `seed`, deterministically per action, 10 % take 20 to 60
// seconds and 5 % fail (slowPercent, failurePercent) after 2 to 5 seconds with the error code
// AS0507E (instance quota reached) or AS0504E (platform timed out), leaving the count as it was. An
// action that has not ended by the end of the window is "REALIZING" with end time 0. While the
// policy is paused nothing acts and the metrics are still observed. Every record carries the
// schedules' time-zone label, or "UTC" for a policy without schedules.
Simulation Simulate(const ScalingPolicy& policy, const Workload& workload,
                    const SimulationWindow& window, const EngineSettings& settings = {});

}  // namespace sandbox
