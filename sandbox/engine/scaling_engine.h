#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sandbox/engine/history_record.h"
#include "sandbox/engine/metric_model.h"
#include "sandbox/engine/run_summary.h"
#include "sandbox/engine/step_explanation.h"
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

// What the engine saw at one step, after the step's action: for series
// and charts that need no sample kept.
struct StepView {
  int64_t timeMillis = 0;
  int64_t instances = 0;
  LimitsInForce limits;
  double demand = 0;                 // as SimulationSample::demand
  std::span<const double> demands;   // per rule: the demand of its metric (0 without one)
  std::span<const double> averages;  // per rule: its window average; NaN while it has none
};

// Hears of every step of a simulation.
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  virtual void Step(const StepView& step) = 0;
};

struct EngineSettings {
  int64_t initialInstances = 2;  // what the application runs when the policy takes over
  uint64_t seed = 15;            // chooses the actions that are slow or fail
  std::vector<PausedSpan> paused;
  bool keepSamples = true;  // record the timeline for charts
  int slowPercent = 10;     // share of actions that take 20 to 60 seconds
  int failurePercent = 5;   // share of actions that fail
  // When set, `explain` hears of the steps from explainFromMillis to
  // explainToMillis, both included: every step with explainEveryStep, else
  // the steps that start an action.
  ExplanationSink* explain = nullptr;
  int64_t explainFromMillis = INT64_MIN;
  int64_t explainToMillis = INT64_MAX;
  bool explainEveryStep = false;
  // How the metrics follow the demand.
  MetricModel model;
  // When set, hears of every step.
  StepObserver* observer = nullptr;
};

// The state after one step, for charts: 16 bytes, as a year of 10-second
// steps keeps 3 million of them.
struct SimulationSample {
  int64_t instances = 0;
  float demand = 0;     // of the first rule whose metric has a demand (Throughput without rules)
  uint32_t limits = 0;  // the limits in force: an index into Simulation::limits
};

struct Simulation {
  std::vector<HistoryRecord> records;  // oldest first
  // One per step (with EngineSettings::keepSamples), the first at
  // startMillis, one every stepMillis.
  std::vector<SimulationSample> samples;
  // Every limits the policy can put in force: the policy's own (index 0),
  // then its specific dates, then its recurring schedules, in their order.
  std::vector<LimitsInForce> limits;
  int64_t startMillis = 0;
  int64_t stepMillis = 10000;
  std::string demandMetric;
  SimulationSummary summary;

  int64_t TimeOf(std::size_t sample) const {
    return startMillis + static_cast<int64_t>(sample) * stepMillis;
  }
  const LimitsInForce& LimitsOf(const SimulationSample& sample) const {
    return limits[sample.limits];
  }
};

// Runs the scaling engine: what the auto-scaling service does with `policy`
// while the application sees `workload`, step by step over `window`.
//
// At each step, in this order:
//  1. Limits. A specific date in force sets the instance limits, else a
//     recurring schedule in force, else the policy's own; the first in the
//     policy wins among several of a kind. A schedule is in force once, from
//     the instant its start names in its zone to the instant its end names:
//     a local time the clocks skip is the instant they jump, a local time
//     they show twice is the first such instant for a start and the second
//     for an end, so a window over the repeated hour lasts through both and
//     never begins again. A recurring schedule starts on its weekdays. An
//     end time of 23:59 reaches midnight. When the count is outside the
//     limits in force, the engine scales to the nearest limit at once: the
//     reason is the schedule that began (or ended), or "PolicyChange" when
//     the policy has just taken effect (the first step, or the step after a
//     pause); a failed attempt is retried with the same reason.
//  2. Metrics. Each rule's metric is observed per instance (ObservedValue of
//     the demand shared over the current count) and averaged over the rule's
//     statWindow; a rule has no average until its first full window, and
//     none at all when the workload has no demand for its metric.
//  3. Breaches. A rule breaches upward when its average has stayed above
//     upperThreshold for breachDuration seconds (every step of that time),
//     downward when below lowerThreshold for as long.
//  4. Rule actions. A breach scales by the rule's step: changeCapacity adds
//     instanceStepCountUp or removes instanceStepCountDown instances;
//     changePercentage changes the count by that percentage of the current
//     count, rounded up, at least one; the result is clamped to the limits
//     in force, and a breach that would not change the count does nothing.
//     Out beats in: while any rule's average is above its upper threshold
//     (breaching upward, for however long, whether or not its own step can
//     still act), no rule scales in. Among rules of one direction the one
//     that leaves the most instances wins, the earlier rule on a tie.
//  5. Cool-downs: scale out fast, scale in slowly. After a scale-out no
//     rule action of any rule starts for the stepUpCoolDownSecs of the rule
//     that acted; after a scale-in no scale-in starts for its
//     stepDownCoolDownSecs, while a scale-out may start at once. A failed
//     action starts its cool-down too. Cool-downs never hold back the
//     limits of step 1, and limit actions start none.
//  6. One action at a time: while an action is in progress nothing else
//     starts; limits are enforced at the first step after it.
// The count changes when an action starts. Most actions take 1 to 3
// seconds; from `seed`, deterministically per action, 10 % take 20 to 60
// seconds and 5 % fail (slowPercent, failurePercent) after 2 to 5 seconds
// with the error code AS0507E (instance quota reached) or AS0504E (platform
// timed out), leaving the count as it was. An action that has not ended by
// the end of the window is "REALIZING" with end time 0. While the policy is
// paused nothing acts and the metrics are still observed. Every record
// carries the schedules' time-zone label, or "UTC" for a policy without
// schedules.
//
// Counts, steps and thresholds may be any value ValidatePolicy accepts, up
// to 2^63 - 1: sums and percentages saturate at that, never wrap. The
// summary counts every step of the window.
Simulation Simulate(const ScalingPolicy& policy, const Workload& workload,
                    const SimulationWindow& window, const EngineSettings& settings = {});

}  // namespace sandbox
