#pragma once

#include <cstddef>
#include <string>

#include "sandbox/engine/step_explanation.h"
#include "sandbox/engine/zone_clock.h"
#include "sandbox/policy/scaling_policy.h"

namespace sandbox {

// The explanations of a simulation's steps, as `simulate --explain` prints
// them: for a person, a block per step (its local time and action, the
// limits in force and where they come from, the cool-downs left, and a line
// per rule with its window average against its thresholds, how long its
// breach has lasted, the step it asks and the step left after clamping, and
// what came of it); with `json`, one JSON object per step and line.
class ExplanationWriter : public ExplanationSink {
 public:
  // `clock` gives the local times; both must outlive the writer.
  ExplanationWriter(const ScalingPolicy& policy, ZoneClock& clock, bool json);

  void Explain(const StepExplanation& step) override;

  const std::string& Text() const { return text_; }
  std::size_t Steps() const { return steps_; }

 private:
  void writeText(const StepExplanation& step);
  void writeJson(const StepExplanation& step);

  const ScalingPolicy& policy_;
  ZoneClock& clock_;
  bool json_;
  std::string text_;
  std::size_t steps_ = 0;
};

// Where limits in force come from: "the policy",
// "schedules.recurringSchedule[0]" or "schedules.specificDate[1]".
std::string LimitOriginName(const LimitsInForce& limits);

}  // namespace sandbox
