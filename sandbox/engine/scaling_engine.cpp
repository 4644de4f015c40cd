#include "sandbox/engine/scaling_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "sandbox/common/mix_bits.h"
#include "sandbox/common/wide_int.h"
#include "sandbox/engine/step_explanation.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {
namespace {

constexpr double kNoAverage = std::numeric_limits<double>::quiet_NaN();

// std::llround without the call into libm and without a branch (what is
// left over is a coin toss for the branch predictor), for the engine's
// hottest line: the whole part is exact, so is the comparison of what is
// left with one half.
int64_t roundedHalfAway(double value) {
  const int64_t whole = static_cast<int64_t>(value);
  const double left = value - static_cast<double>(whole);
  return whole + static_cast<int64_t>(left >= 0.5) - static_cast<int64_t>(left <= -0.5);
}

// The moving average of one rule's metric over its statistic window, in
// whole millionths: sums of doubles added and taken away again drift, and
// an average that sits exactly on a threshold must not wander across it.
class WindowAverage {
 public:
  explicit WindowAverage(std::size_t capacity)
      : values_(std::max<std::size_t>(1, capacity)),
        fullShare_(1.0 / (static_cast<double>(kScale) * static_cast<double>(values_.size()))) {}

  void Add(double value) {
    const int64_t scaled = roundedHalfAway(value * kScale);
    if (count_ == values_.size()) {
      sum_ -= values_[next_];
    } else {
      ++count_;
      scaledCount_ += kScale;
    }
    values_[next_] = scaled;
    sum_ += scaled;
    next_ = next_ + 1 == values_.size() ? 0 : next_ + 1;
  }
  bool Full() const { return count_ == values_.size(); }
  // Thresholds are any 64-bit integer: compare in 128 bits.
  bool Above(int64_t threshold) const { return sum_ > limit(threshold); }
  bool Below(int64_t threshold) const { return sum_ < limit(threshold); }
  double Average() const {
    return count_ == 0 ? 0 : static_cast<double>(sum_) / kScale / static_cast<double>(count_);
  }
  // Average() of a full window within a rounding of it, for charts: a
  // multiplication where Average() divides twice, at every step of a run.
  double FullAverage() const { return static_cast<double>(sum_) * fullShare_; }

 private:
  static constexpr int64_t kScale = 1000000;
  Int128 limit(int64_t threshold) const {
    return static_cast<Int128>(threshold) * static_cast<Int128>(scaledCount_);
  }

  std::vector<int64_t> values_;
  double fullShare_;  // 1 / (kScale × capacity)
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  int64_t scaledCount_ = 0;  // kScale × count_: one 64-bit product per threshold
  int64_t sum_ = 0;
};

struct RuleState {
  RuleState(std::size_t capacity, Workload::Reader reader, MetricKind metric)
      : average(capacity), demand(reader), kind(metric) {}
  WindowAverage average;
  Workload::Reader demand;
  MetricKind kind;
  bool above = false;  // the full window's average, at this step
  bool below = false;
  std::optional<int64_t> aboveSince;  // milliseconds
  std::optional<int64_t> belowSince;
};

// A time a schedule is in force: [from, to) in seconds since 1970 UTC.
struct ScheduleSpan {
  int64_t from = 0;
  int64_t to = 0;
};

// The next occurrence of a recurring schedule: the one of local day `day`
// (days since 1970-01-01 of the local calendar), empty on its other days.
struct RecurringCursor {
  int64_t day = 0;
  ScheduleSpan span;
};

// The last rule action that changed (or is changing) the count.
struct RuleActionMark {
  int64_t at = 0;
  bool out = false;
  std::size_t rule = 0;
  int64_t reversalWindow = 0;  // milliseconds
};

constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kMaximum = INT64_MAX;
// A reversal counts within two cool-downs of the action it reverses, and a
// cool-down counts as at least the shortest the service accepts.
constexpr int64_t kShortestCoolDownSeconds = 60;

int64_t floorDivide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

int64_t saturate(Int128 value) {
  return value > kMaximum ? kMaximum : value < -kMaximum ? -kMaximum : static_cast<int64_t>(value);
}

// The instances a rule's step adds or removes from `count`: `step` itself,
// or that percentage of the count, rounded up, at least one.
int64_t stepOf(int64_t count, int64_t step, bool percentage) {
  if (!percentage) return step;
  return std::max<int64_t>(1, saturate((static_cast<Int128>(count) * step + 99) / 100));
}

const char* reasonOf(const LimitsInForce& limits) {
  switch (limits.origin) {
    case LimitOrigin::kRecurringSchedule:
      return "RECURRING";
    case LimitOrigin::kSpecificDate:
      return "SPECIFICDATE";
    case LimitOrigin::kPolicy:
      break;
  }
  return nullptr;
}

class Engine {
 public:
  Engine(const ScalingPolicy& policy, const Workload& workload, const SimulationWindow& window,
         const EngineSettings& settings)
      : policy_(policy),
        window_(window),
        settings_(settings),
        stepMillis_(std::max<int64_t>(1, window.stepSeconds) * 1000),
        startSeconds_(floorDivide(window.startMillis, 1000)),
        policyClock_(policy.hasSchedules ? policy.timezoneLabel : "UTC"),
        recordZone_(policy.hasSchedules ? policy.timezoneLabel : "UTC"),
        throughput_(workload.ReaderOf("Throughput")) {
    const std::size_t stepSeconds =
        static_cast<std::size_t>(std::max<int64_t>(1, window.stepSeconds));
    for (const ScalingRule& rule : policy.rules) {
      rules_.emplace_back(static_cast<std::size_t>(rule.statWindowSeconds) / stepSeconds,
                          workload.ReaderOf(rule.metricType), MetricKindOf(rule.metricType));
      result_.summary.ruleMetrics.push_back(rule.metricType);
      if (result_.demandMetric.empty() && rules_.back().demand.Covered()) {
        result_.demandMetric = rule.metricType;
      }
    }
    if (result_.demandMetric.empty()) {
      result_.demandMetric = policy.rules.empty() ? "Throughput" : policy.rules[0].metricType;
    }
    explained_.resize(rules_.size());
    observed_ = settings.observer != nullptr;
    stepDemands_.assign(rules_.size(), 0);
    // Rules whose metrics read the same demand (every metric of the
    // built-in day, or one series of a file) read it once a step.
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      std::size_t source = i;
      for (std::size_t j = 0; j < i && source == i; ++j) {
        if (rules_[j].demand.SameSource(rules_[i].demand)) source = j;
      }
      demandSource_.push_back(source);
    }
    stepAverages_.assign(rules_.size(), kNoAverage);
    result_.startMillis = window.startMillis;
    result_.stepMillis = stepMillis_;
    result_.limits.push_back({policy.minCount, policy.maxCount, LimitOrigin::kPolicy, 0});
    for (std::size_t i = 0; i < policy.dates.size(); ++i) {
      result_.limits.push_back(
          {policy.dates[i].minCount, policy.dates[i].maxCount, LimitOrigin::kSpecificDate, i});
    }
    for (std::size_t i = 0; i < policy.recurring.size(); ++i) {
      result_.limits.push_back({policy.recurring[i].minCount, policy.recurring[i].maxCount,
                                LimitOrigin::kRecurringSchedule, i});
    }
    for (const DateWindow& date : policy.dates) {
      ZoneClock& clock = clockOf(date.zoneLabel);
      dates_.push_back({clock.UtcSeconds(date.startMinute * 60, ZoneClock::Repeated::kFirst),
                        clock.UtcSeconds(date.endMinute * 60, ZoneClock::Repeated::kSecond)});
    }
    for (const RecurringWindow& recurring : policy.recurring) {
      ZoneClock& clock = clockOf(recurring.zoneLabel);
      // From the day before the start: an occurrence may still be in force.
      RecurringCursor cursor;
      cursor.day = floorDivide(clock.LocalSeconds(startSeconds_), kDaySeconds) - 1;
      cursor.span = occurrence(recurring, clock, cursor.day);
      cursors_.push_back(cursor);
      recurringClocks_.push_back(&clock);
    }
    count_ = std::max<int64_t>(1, settings.initialInstances);
  }

  Simulation Run() {
    if (settings_.keepSamples && window_.endMillis > window_.startMillis) {
      result_.samples.reserve(
          static_cast<std::size_t>((window_.endMillis - window_.startMillis) / stepMillis_ + 1));
    }
    bool wasActive = false;
    std::optional<LimitsInForce> lastLimits;
    const char* pendingReason = nullptr;  // why the limits changed, until they are enforced
    for (int64_t now = window_.startMillis; now < window_.endMillis; now += stepMillis_) {
      const bool active = !paused(now);
      const int64_t utc = floorDivide(now, 1000);
      const LimitsInForce limits = limitsAt(utc);
      if (active) {
        if (!wasActive) {
          pendingReason = "PolicyChange";
        } else if (!(limits == *lastLimits)) {
          // A schedule began, or the one that ended is the reason.
          const char* began = reasonOf(limits);
          pendingReason = began != nullptr ? began : reasonOf(*lastLimits);
        }
        lastLimits = limits;
      }
      wasActive = active;

      const bool explaining = settings_.explain != nullptr && now >= settings_.explainFromMillis &&
                              now <= settings_.explainToMillis;
      const double chartDemand = observe(now, utc, explaining);

      StepExplanation step;
      if (explaining) {
        step.timeMillis = now;
        step.paused = !active;
        step.busy = now < busyUntil_;
        step.instances = count_;
        step.limits = limits;
        step.coolDownLeftMillis = coolAllUntil_ > now ? coolAllUntil_ - now : 0;
        step.scaleInCoolDownLeftMillis = coolInUntil_ > now ? coolInUntil_ - now : 0;
        step.upwardRule = upwardRule_;
      }
      if (active && now >= busyUntil_) {
        if (count_ < limits.minCount || count_ > limits.maxCount) {
          const HistoryRecord& record =
              act(now, std::clamp(count_, limits.minCount, limits.maxCount),
                  pendingReason != nullptr ? pendingReason : "PolicyChange", nullptr, false);
          // A failed attempt is retried for the same reason.
          if (record.status != "FAILED") pendingReason = nullptr;
          step.action = StepAction::kLimits;
          if (explaining) waitAll(now);
        } else {
          pendingReason = nullptr;
          ruleAction(now, limits, explaining, step);
        }
      } else if (explaining) {
        waitAll(now);
      }
      if (explaining && (settings_.explainEveryStep || step.action != StepAction::kNone)) {
        step.rules = explained_;
        if (step.action != StepAction::kNone) step.record = &result_.records.back();
        settings_.explain->Explain(step);
      }

      account(now, limits);
      if (observed_) {
        settings_.observer->Step({now, count_, limits, chartDemand, stepDemands_, stepAverages_});
      }
      if (settings_.keepSamples) {
        result_.samples.push_back({count_, static_cast<float>(chartDemand), limitsIndex(limits)});
      }
    }
    finish();
    return std::move(result_);
  }

 private:
  ZoneClock& clockOf(const std::string& label) {
    auto it = clocks_.find(label);
    if (it == clocks_.end()) it = clocks_.emplace(label, std::make_unique<ZoneClock>(label)).first;
    return *it->second;
  }

  bool paused(int64_t now) const {
    for (const PausedSpan& span : settings_.paused) {
      if (now >= span.fromMillis && now < span.toMillis) return true;
    }
    return false;
  }

  // The occurrence of `recurring` on local day `day`: from its start (the
  // first instant the clock shows it) to its end (the last), or an empty
  // span on a day it does not repeat on.
  static ScheduleSpan occurrence(const RecurringWindow& recurring, ZoneClock& clock, int64_t day) {
    // 1970-01-01 was a Thursday, day 4 when Monday is 1.
    const unsigned weekday = static_cast<unsigned>((day % 7 + 7 + 3) % 7 + 1);
    if ((recurring.weekdays & (1u << weekday)) == 0) return {INT64_MIN, INT64_MIN};
    const int64_t midnight = day * kDaySeconds;
    return {clock.UtcSeconds(midnight + recurring.startMinute * 60, ZoneClock::Repeated::kFirst),
            clock.UtcSeconds(midnight + recurring.endMinute * 60, ZoneClock::Repeated::kSecond)};
  }

  // The place of `limits` in Simulation::limits.
  uint32_t limitsIndex(const LimitsInForce& limits) const {
    switch (limits.origin) {
      case LimitOrigin::kSpecificDate:
        return static_cast<uint32_t>(1 + limits.index);
      case LimitOrigin::kRecurringSchedule:
        return static_cast<uint32_t>(1 + policy_.dates.size() + limits.index);
      case LimitOrigin::kPolicy:
        break;
    }
    return 0;
  }

  LimitsInForce limitsAt(int64_t utc) {
    for (std::size_t i = 0; i < dates_.size(); ++i) {
      if (utc >= dates_[i].from && utc < dates_[i].to) {
        return {policy_.dates[i].minCount, policy_.dates[i].maxCount, LimitOrigin::kSpecificDate,
                i};
      }
    }
    for (std::size_t i = 0; i < cursors_.size(); ++i) {
      const RecurringWindow& recurring = policy_.recurring[i];
      if ((recurring.weekdays & 0xfe) == 0) continue;  // no day at all
      RecurringCursor& cursor = cursors_[i];
      while (cursor.span.to <= utc) {
        cursor.span = occurrence(recurring, *recurringClocks_[i], ++cursor.day);
      }
      if (utc >= cursor.span.from) {
        return {recurring.minCount, recurring.maxCount, LimitOrigin::kRecurringSchedule, i};
      }
    }
    return {policy_.minCount, policy_.maxCount, LimitOrigin::kPolicy, 0};
  }

  // Observes every rule's metric at the current count; returns the demand
  // the charts show.
  double observe(int64_t now, int64_t utc, bool explaining) {
    const int64_t local = policyClock_.LocalSeconds(utc);
    double chartDemand = 0;
    bool chartSet = false;
    upwardRule_ = rules_.size();
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      RuleState& state = rules_[i];
      const ScalingRule& rule = policy_.rules[i];
      RuleExplanation& explained = explained_[i];
      if (explaining) explained = RuleExplanation{};
      if (!state.demand.Covered()) continue;  // never observed: no verdict
      const double demand = demandSource_[i] == i ? state.demand.At(utc, local, startSeconds_)
                                                  : stepDemands_[demandSource_[i]];
      stepDemands_[i] = demand;
      if (!chartSet) {
        chartDemand = demand;
        chartSet = true;
      }
      state.average.Add(settings_.model.Observe(state.kind, demand, count_));
      if (observed_) {
        stepAverages_[i] = state.average.Full() ? state.average.FullAverage() : kNoAverage;
      }
      if (!state.average.Full()) {
        if (explaining) explained.reading = RuleReading::kFilling;
        continue;
      }
      state.above = state.average.Above(rule.upperThreshold);
      state.below = state.average.Below(rule.lowerThreshold);
      if (!state.above) state.aboveSince.reset();
      if (!state.below) state.belowSince.reset();
      if (state.above && !state.aboveSince) state.aboveSince = now;
      if (state.below && !state.belowSince) state.belowSince = now;
      if (state.above && upwardRule_ == rules_.size()) upwardRule_ = i;
      if (explaining) {
        explained.reading = state.above   ? RuleReading::kAbove
                            : state.below ? RuleReading::kBelow
                                          : RuleReading::kWithin;
        explained.average = state.average.Average();
        if (state.above) explained.breachMillis = now - *state.aboveSince;
        if (state.below) explained.breachMillis = now - *state.belowSince;
      }
    }
    if (rules_.empty()) chartDemand = throughput_.At(utc, local, startSeconds_);
    return chartDemand;
  }

  // Whether rule `index` has breached for its breachDuration, and in which
  // direction.
  bool ready(std::size_t index, int64_t now, bool* out) const {
    const RuleState& state = rules_[index];
    const int64_t held = policy_.rules[index].breachDurationSeconds * 1000;
    *out = state.aboveSince.has_value();
    const std::optional<int64_t>& since = *out ? state.aboveSince : state.belowSince;
    return since && now - *since >= held;
  }

  // Every rule with a lasting breach waits: nothing it could start runs now.
  void waitAll(int64_t now) {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      bool out = false;
      if (ready(i, now, &out)) explained_[i].outcome = RuleOutcome::kWaiting;
    }
  }

  void ruleAction(int64_t now, const LimitsInForce& limits, bool explaining,
                  StepExplanation& step) {
    struct Choice {
      std::size_t rule;
      int64_t target;
      bool out;
    };
    std::optional<Choice> best;
    const bool outHeld = now < coolAllUntil_;
    const bool inHeld = outHeld || now < coolInUntil_;
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      bool out = false;
      if (!ready(i, now, &out)) continue;
      const ScalingRule& rule = policy_.rules[i];
      const int64_t change = out ? stepOf(count_, rule.stepUp, rule.scaleOutPercentage)
                                 : -stepOf(count_, rule.stepDown, rule.scaleInPercentage);
      const int64_t target = std::clamp(saturate(static_cast<Int128>(count_) + change),
                                        limits.minCount, limits.maxCount);
      RuleExplanation& explained = explained_[i];
      if (explaining) {
        explained.stepAsked = change;
        explained.stepGiven = target - count_;
      }
      RuleOutcome outcome = RuleOutcome::kOutdone;
      if (target == count_) {
        outcome = RuleOutcome::kAtLimit;
      } else if (out ? outHeld : inHeld) {
        outcome = RuleOutcome::kCoolingDown;
      } else if (!out && upwardRule_ < rules_.size()) {
        outcome = RuleOutcome::kHeldByUpward;
      } else if (!best || (out && !best->out) || (out == best->out && target > best->target)) {
        // Out beats in; then the most instances; the earlier rule keeps a tie.
        best = Choice{i, target, out};
      }
      if (explaining) explained.outcome = outcome;
    }
    if (!best) return;
    const ScalingRule& rule = policy_.rules[best->rule];
    const HistoryRecord& record = act(now, best->target, nullptr, &rule, best->out);
    const int64_t coolDown = (best->out ? rule.coolDownUpSeconds : rule.coolDownDownSeconds) * 1000;
    int64_t& until = best->out ? coolAllUntil_ : coolInUntil_;
    until = std::max(until, now + coolDown);
    if (record.status != "FAILED") {
      if (lastRuleAction_ && lastRuleAction_->out != best->out &&
          now - lastRuleAction_->at <= lastRuleAction_->reversalWindow) {
        result_.summary.reversals.push_back(
            {lastRuleAction_->at, now, lastRuleAction_->rule, best->rule, lastRuleAction_->out});
      }
      lastRuleAction_ = RuleActionMark{now, best->out, best->rule,
                                       2 * std::max(coolDown, kShortestCoolDownSeconds * 1000)};
    }
    if (explaining) explained_[best->rule].outcome = RuleOutcome::kActs;
    step.action = StepAction::kRule;
    step.rule = best->rule;
    step.out = best->out;
  }

  // Starts one action towards `target`. `reason` is a schedule type or
  // "PolicyChange" for limit actions; `rule` is set for rule actions.
  const HistoryRecord& act(int64_t now, int64_t target, const char* reason, const ScalingRule* rule,
                           bool out) {
    const uint64_t random = MixBits(settings_.seed * 0x100000001b3ULL + actions_++);
    const uint64_t share = random % 100;
    int64_t seconds = 1 + static_cast<int64_t>((random >> 8) % 3);
    const uint64_t failures = static_cast<uint64_t>(std::max(0, settings_.failurePercent));
    const bool failed = share < failures;
    if (failed) {
      seconds = 2 + static_cast<int64_t>((random >> 8) % 4);
    } else if (share < failures + static_cast<uint64_t>(std::max(0, settings_.slowPercent))) {
      seconds = 20 + static_cast<int64_t>((random >> 8) % 41);
    }
    HistoryRecord record;
    record.startTime = now;
    record.endTime = now + seconds * 1000;
    record.status = failed ? "FAILED" : "COMPLETED";
    if (failed) record.errorCode = (random >> 16) % 2 ? "AS0507E" : "AS0504E";
    if (record.endTime > window_.endMillis) {
      record.status = "REALIZING";
      record.endTime = 0;
      record.errorCode.clear();
    }
    record.instancesBefore = count_;
    record.instancesAfter = record.status == "FAILED" ? count_ : target;
    record.timezone = recordZone_;
    if (rule != nullptr) {
      record.trigger = {rule->breachDurationSeconds, rule->metricType,
                        out ? rule->upperThreshold : rule->lowerThreshold, out ? "upper" : "lower",
                        "MonitorEvent"};
    } else if (std::string_view(reason) == "PolicyChange") {
      record.trigger.triggerType = "PolicyChange";
    } else {
      record.scheduleType = reason;
    }
    count_ = record.instancesAfter;
    busyUntil_ = now + seconds * 1000;
    result_.records.push_back(std::move(record));
    return result_.records.back();
  }

  // The step's share of the summary, after its action.
  void account(int64_t now, const LimitsInForce& limits) {
    SimulationSummary& summary = result_.summary;
    const int64_t seconds = stepMillis_ / 1000;
    summary.seconds += seconds;
    instanceSeconds_ += static_cast<Int128>(count_) * seconds;
    summary.largestMaximum = std::max({summary.largestMaximum, limits.maxCount, count_});
    if (count_ < limits.maxCount) return;
    summary.secondsAtMaximum += seconds;
    if (upwardRule_ == rules_.size()) return;
    summary.secondsUnderProvisioned += seconds;
    std::vector<TimeSpan>& spans = summary.underProvisioned;
    if (!spans.empty() && spans.back().toMillis == now) {
      spans.back().toMillis = now + stepMillis_;
    } else {
      spans.push_back({now, now + stepMillis_});
    }
  }

  void finish() {
    SimulationSummary& summary = result_.summary;
    for (const HistoryRecord& record : result_.records) {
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
    summary.instanceHours = static_cast<double>(instanceSeconds_) / 3600;
    summary.fixedMaximumHours =
        static_cast<double>(summary.largestMaximum) * static_cast<double>(summary.seconds) / 3600;
  }

  const ScalingPolicy& policy_;
  const SimulationWindow& window_;
  const EngineSettings& settings_;
  const int64_t stepMillis_;
  const int64_t startSeconds_;
  ZoneClock policyClock_;
  std::map<std::string, std::unique_ptr<ZoneClock>> clocks_;
  std::string recordZone_;
  Workload::Reader throughput_;  // the charts' demand of a policy without rules
  std::vector<RuleState> rules_;
  std::vector<RuleExplanation> explained_;
  bool observed_ = false;                  // an observer hears of every step
  std::vector<double> stepDemands_;        // per rule, this step's
  std::vector<std::size_t> demandSource_;  // the rule whose demand a rule reads
  std::vector<double> stepAverages_;
  std::vector<ScheduleSpan> dates_;
  std::vector<RecurringCursor> cursors_;
  std::vector<ZoneClock*> recurringClocks_;
  std::size_t upwardRule_ = 0;  // the first rule above its upper threshold, or none
  int64_t count_ = 1;
  int64_t coolAllUntil_ = INT64_MIN;  // no rule action before (after a scale-out)
  int64_t coolInUntil_ = INT64_MIN;   // no scale-in before
  int64_t busyUntil_ = INT64_MIN;
  uint64_t actions_ = 0;
  std::optional<RuleActionMark> lastRuleAction_;
  Int128 instanceSeconds_ = 0;
  Simulation result_;
};

}  // namespace

std::string_view ErrorCodeMeaning(std::string_view errorCode) {
  if (errorCode == "AS0507E") return "the instance quota was reached";
  if (errorCode == "AS0504E") return "the platform timed out";
  return "";
}

Simulation Simulate(const ScalingPolicy& policy, const Workload& workload,
                    const SimulationWindow& window, const EngineSettings& settings) {
  return Engine(policy, workload, window, settings).Run();
}

}  // namespace sandbox
