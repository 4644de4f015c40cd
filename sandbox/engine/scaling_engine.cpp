#include "sandbox/engine/scaling_engine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "sandbox/common/mix_bits.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {
namespace {

// The moving average of one rule's metric over its statistic window, in
// whole millionths: sums of doubles added and taken away again drift, and
// an average that sits exactly on a threshold must not wander across it.
class WindowAverage {
 public:
  explicit WindowAverage(std::size_t capacity) : values_(std::max<std::size_t>(1, capacity)) {}

  void Add(double value) {
    const int64_t scaled = std::llround(value * kScale);
    if (count_ == values_.size()) {
      sum_ -= values_[next_];
    } else {
      ++count_;
    }
    values_[next_] = scaled;
    sum_ += scaled;
    next_ = (next_ + 1) % values_.size();
  }
  bool Full() const { return count_ == values_.size(); }
  // Thresholds are any 64-bit integer: compare in 128 bits.
  bool Above(int64_t threshold) const { return sum_ > limit(threshold); }
  bool Below(int64_t threshold) const { return sum_ < limit(threshold); }

 private:
  static constexpr int64_t kScale = 1000000;
  __int128 limit(int64_t threshold) const {
    return static_cast<__int128>(threshold) * kScale * static_cast<__int128>(count_);
  }

  std::vector<int64_t> values_;
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  int64_t sum_ = 0;
};

struct RuleState {
  explicit RuleState(std::size_t capacity) : average(capacity) {}
  WindowAverage average;
  std::optional<int64_t> aboveSince;  // milliseconds
  std::optional<int64_t> belowSince;
};

// Where the limits in force come from.
struct LimitSource {
  std::string scheduleType;  // "" for the policy's own limits
  std::size_t index = 0;
  int64_t minCount = 0;
  int64_t maxCount = 0;
  bool operator==(const LimitSource& other) const {
    return scheduleType == other.scheduleType && index == other.index;
  }
};

int64_t stepOf(int64_t count, int64_t step, bool percentage) {
  if (!percentage) return step;
  return std::max<int64_t>(1, (count * step + 99) / 100);
}

class Engine {
 public:
  Engine(const ScalingPolicy& policy, const Workload& workload, const SimulationWindow& window,
         const EngineSettings& settings)
      : policy_(policy),
        workload_(workload),
        window_(window),
        settings_(settings),
        policyClock_(policy.hasSchedules ? policy.timezoneLabel : "UTC"),
        recordZone_(policy.hasSchedules ? policy.timezoneLabel : "UTC") {
    const std::size_t stepSeconds =
        static_cast<std::size_t>(std::max<int64_t>(1, window.stepSeconds));
    for (const ScalingRule& rule : policy.rules) {
      rules_.emplace_back(static_cast<std::size_t>(rule.statWindowSeconds) / stepSeconds);
    }
    for (const RecurringWindow& schedule : policy.recurring) clockOf(schedule.zoneLabel);
    for (const DateWindow& schedule : policy.dates) clockOf(schedule.zoneLabel);
    result_.demandMetric = policy.rules.empty() ? "Throughput" : policy.rules[0].metricType;
    count_ = std::max<int64_t>(1, settings.initialInstances);
  }

  Simulation Run() {
    const int64_t stepMillis = std::max<int64_t>(1, window_.stepSeconds) * 1000;
    if (settings_.keepSamples && window_.endMillis > window_.startMillis) {
      result_.samples.reserve(
          static_cast<std::size_t>((window_.endMillis - window_.startMillis) / stepMillis + 1));
    }
    bool wasActive = false;
    std::optional<LimitSource> lastSource;
    std::string pendingReason;  // why the limits changed, until they are enforced
    for (int64_t now = window_.startMillis; now < window_.endMillis; now += stepMillis) {
      const bool active = !paused(now);
      const int64_t utc = floorSeconds(now);
      const int64_t local = policyClock_.LocalSeconds(utc);
      const LimitSource source = limitsAt(utc);
      if (active) {
        if (!wasActive) {
          pendingReason = "PolicyChange";
        } else if (!(source == *lastSource)) {
          pendingReason =
              source.scheduleType.empty() ? lastSource->scheduleType : source.scheduleType;
        }
        lastSource = source;
      }
      wasActive = active;

      double chartDemand = 0;
      for (std::size_t i = 0; i < rules_.size(); ++i) {
        const ScalingRule& rule = policy_.rules[i];
        const double demand =
            workload_.Demand(rule.metricType, utc, local, floorSeconds(window_.startMillis));
        if (i == 0) chartDemand = demand;
        observe(rules_[i], rule, ObservedValue(rule.metricType, demand, count_), now);
      }
      if (rules_.empty()) {
        chartDemand = workload_.Demand("Throughput", utc, local, floorSeconds(window_.startMillis));
      }

      if (active && now >= busyUntil_) {
        if (count_ < source.minCount || count_ > source.maxCount) {
          act(now, std::clamp(count_, source.minCount, source.maxCount),
              pendingReason.empty() ? "PolicyChange" : pendingReason, nullptr, false);
          pendingReason.clear();
        } else {
          pendingReason.clear();
          if (now >= coolUntil_) ruleAction(now, source);
        }
      }
      if (settings_.keepSamples) {
        result_.samples.push_back(
            {now, static_cast<float>(chartDemand), static_cast<int32_t>(count_),
             static_cast<int32_t>(source.minCount), static_cast<int32_t>(source.maxCount)});
      }
    }
    return std::move(result_);
  }

 private:
  static int64_t floorSeconds(int64_t millis) {
    return millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
  }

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

  LimitSource limitsAt(int64_t utc) {
    for (std::size_t i = 0; i < policy_.dates.size(); ++i) {
      const DateWindow& date = policy_.dates[i];
      const int64_t minute = floorMinutes(clockOf(date.zoneLabel).LocalSeconds(utc));
      if (minute >= date.startMinute && minute < date.endMinute) {
        return {"SPECIFICDATE", i, date.minCount, date.maxCount};
      }
    }
    for (std::size_t i = 0; i < policy_.recurring.size(); ++i) {
      const RecurringWindow& recurring = policy_.recurring[i];
      const int64_t minute = floorMinutes(clockOf(recurring.zoneLabel).LocalSeconds(utc));
      const int64_t day = minute >= 0 ? minute / 1440 : (minute - 1439) / 1440;
      const int64_t ofDay = minute - day * 1440;
      // 1970-01-01 was a Thursday, day 4 when Monday is 1.
      const unsigned weekday = static_cast<unsigned>(((day + 3) % 7 + 7) % 7 + 1);
      if ((recurring.weekdays & (1u << weekday)) != 0 && ofDay >= recurring.startMinute &&
          ofDay < recurring.endMinute) {
        return {"RECURRING", i, recurring.minCount, recurring.maxCount};
      }
    }
    return {"", 0, policy_.minCount, policy_.maxCount};
  }

  static int64_t floorMinutes(int64_t seconds) {
    return seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
  }

  void observe(RuleState& state, const ScalingRule& rule, double value, int64_t now) {
    state.average.Add(value);
    if (!state.average.Full()) return;
    if (state.average.Above(rule.upperThreshold)) {
      if (!state.aboveSince) state.aboveSince = now;
    } else {
      state.aboveSince.reset();
    }
    if (state.average.Below(rule.lowerThreshold)) {
      if (!state.belowSince) state.belowSince = now;
    } else {
      state.belowSince.reset();
    }
  }

  void ruleAction(int64_t now, const LimitSource& limits) {
    struct Choice {
      std::size_t rule;
      int64_t target;
      bool out;
    };
    std::optional<Choice> best;
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      const ScalingRule& rule = policy_.rules[i];
      const RuleState& state = rules_[i];
      const int64_t held = rule.breachDurationSeconds * 1000;
      auto consider = [&](bool out) {
        const int64_t change = out ? stepOf(count_, rule.stepUp, rule.scaleOutPercentage)
                                   : -stepOf(count_, rule.stepDown, rule.scaleInPercentage);
        const int64_t target = std::clamp(count_ + change, limits.minCount, limits.maxCount);
        if (target == count_) return;
        // Out beats in; then the most instances; the earlier rule keeps a tie.
        if (!best || (out && !best->out) || (out == best->out && target > best->target)) {
          best = Choice{i, target, out};
        }
      };
      if (state.aboveSince && now - *state.aboveSince >= held) consider(true);
      if (state.belowSince && now - *state.belowSince >= held) consider(false);
    }
    if (!best) return;
    const ScalingRule& rule = policy_.rules[best->rule];
    act(now, best->target, "", &rule, best->out);
    coolUntil_ = now + (best->out ? rule.coolDownUpSeconds : rule.coolDownDownSeconds) * 1000;
  }

  // Starts one action towards `target`. `reason` is a schedule type or
  // "PolicyChange" for limit actions; `rule` is set for rule actions.
  void act(int64_t now, int64_t target, const std::string& reason, const ScalingRule* rule,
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
    } else if (reason == "PolicyChange") {
      record.trigger.triggerType = "PolicyChange";
    } else {
      record.scheduleType = reason;
    }
    count_ = record.instancesAfter;
    busyUntil_ = now + seconds * 1000;
    result_.records.push_back(std::move(record));
  }

  const ScalingPolicy& policy_;
  const Workload& workload_;
  const SimulationWindow& window_;
  const EngineSettings& settings_;
  ZoneClock policyClock_;
  std::map<std::string, std::unique_ptr<ZoneClock>> clocks_;
  std::string recordZone_;
  std::vector<RuleState> rules_;
  int64_t count_ = 1;
  int64_t coolUntil_ = INT64_MIN;
  int64_t busyUntil_ = INT64_MIN;
  uint64_t actions_ = 0;
  Simulation result_;
};

}  // namespace

Simulation Simulate(const ScalingPolicy& policy, const Workload& workload,
                    const SimulationWindow& window, const EngineSettings& settings) {
  return Engine(policy, workload, window, settings).Run();
}

}  // namespace sandbox
