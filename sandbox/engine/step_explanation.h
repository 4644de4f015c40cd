#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "sandbox/engine/history_record.h"

namespace sandbox {

// Where the instance limits in force come from.
enum class LimitOrigin { kPolicy, kRecurringSchedule, kSpecificDate };

struct LimitsInForce {
  int64_t minCount = 0;
  int64_t maxCount = 0;
  LimitOrigin origin = LimitOrigin::kPolicy;
  std::size_t index = 0;  // the schedule's place in its list

  bool operator==(const LimitsInForce&) const = default;
};

// How a rule's window average stood at a step.
enum class RuleReading {
  kNoDemand,  // the workload has no demand for its metric: never observed
  kFilling,   // its first statistic window is not full yet: no verdict
  kWithin,    // between its thresholds (either one included)
  kAbove,     // above its upper threshold
  kBelow,     // below its lower threshold
};

// What came of a rule's reading at a step.
enum class RuleOutcome {
  kNone,          // no breach that has lasted its breachDuration
  kActs,          // its action starts at this step
  kOutdone,       // another rule's action was chosen (out beats in, then the most instances)
  kAtLimit,       // its step changes nothing within the limits in force
  kCoolingDown,   // a cool-down holds its action back
  kHeldByUpward,  // a scale-in, held while a rule is above its upper threshold
  kWaiting,       // an action is in progress, the policy is paused, or the limits act first
};

struct RuleExplanation {
  RuleReading reading = RuleReading::kNoDemand;
  double average = 0;        // the window average, when the window is full
  int64_t breachMillis = 0;  // how long it has been above (or below) so far
  // The change the rule's step asks for (+n to scale out, -n to scale in;
  // 0 without a breach that has lasted its breachDuration), and the change
  // left after clamping to the limits in force.
  int64_t stepAsked = 0;
  int64_t stepGiven = 0;
  RuleOutcome outcome = RuleOutcome::kNone;
};

enum class StepAction { kNone, kLimits, kRule };

// Everything the engine weighed at one step, for a person checking it by
// hand or a program. Valid only during ExplanationSink::Explain.
struct StepExplanation {
  int64_t timeMillis = 0;
  bool paused = false;
  bool busy = false;      // an earlier action is still in progress
  int64_t instances = 0;  // before this step's action
  LimitsInForce limits;
  // Left of the cool-downs: no rule action at all until coolDownLeft
  // (after a scale-out) ends, no scale-in until scaleInCoolDownLeft ends.
  int64_t coolDownLeftMillis = 0;
  int64_t scaleInCoolDownLeftMillis = 0;
  // The first rule above its upper threshold, which holds every scale-in;
  // rules.size() when none is.
  std::size_t upwardRule = 0;
  std::span<const RuleExplanation> rules;  // by the rules' order in the policy
  StepAction action = StepAction::kNone;
  std::size_t rule = 0;                   // the rule that acts, for kRule
  bool out = false;                       // the direction of a kRule action
  const HistoryRecord* record = nullptr;  // the action started, for kLimits and kRule
};

// Receives the explanations a simulation was asked for.
class ExplanationSink {
 public:
  virtual ~ExplanationSink() = default;
  virtual void Explain(const StepExplanation& step) = 0;
};

// What a failed action's error code means: "the instance quota was reached"
// for AS0507E, "the platform timed out" for AS0504E, empty for others.
std::string_view ErrorCodeMeaning(std::string_view errorCode);

}  // namespace sandbox
