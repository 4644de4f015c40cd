#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/engine/metric_model.h"
#include "sandbox/engine/run_summary.h"
#include "sandbox/engine/zone_clock.h"
#include "sandbox/policy/scaling_policy.h"

namespace sandbox {

// One thing wrong with a policy, as a person reads it.
struct Finding {
  // What it is about: "rules-undo-each-other", "rule-flaps", "never-scales-out",
  // "never-scales-in", "fixed-count", "same-limits", "overlapping-schedules",
  // "schedule-over", "cool-down-shorter-than-window", "slow-to-scale-out",
  // and for a run "reversals", "under-provisioned".
  std::string kind;
  std::string subject;  // the members at fault: "policyTriggers[0], policyTriggers[1]"
  std::string message;  // whole sentences, with the numbers
};

// Checks a policy that ValidatePolicy accepted, without a workload, under
// `model`: what any steady demand would make of its rules within each set
// of limits (the policy's and each schedule's), and what its schedules
// and timings hold. `nowMillis` tells which specific dates are over.
//
// Rules that undo each other, or one rule that undoes itself, are found by
// playing every steady demand: at n instances each rule compares the value
// of its metric at demand / n with its thresholds, and the engine's order
// (out beats in, the step that leaves the most instances wins, clamped to
// the limits) gives the next count. A demand whose counts go round a cycle
// instead of coming to rest makes the rules in that cycle flap. Counts are
// played up to 200 above each minimum.
std::vector<Finding> CheckPolicy(const ScalingPolicy& policy, const MetricModel& model,
                                 int64_t nowMillis);

// What a run shows wrong: its reversals (flapping) and its time
// under-provisioned, with the first of each in the local time of `clock`.
std::vector<Finding> RunFindings(const SimulationSummary& summary, ZoneClock& clock);

}  // namespace sandbox
