/*
 * Judges a scaling policy without running a workload, and a finished run by its summary.
 * CheckPolicy builds a Checker, whose constructor turns each rule's thresholds into bands of load
 * per instance and gathers the policy's limits with those of its schedules. Run then lets one
 * check after another append findings. The bands allow steady demands to be played against the
 * rules as plain arithmetic, with no simulated time. RunFindings is independent of all this and
 * words the reversals and overloads already found in a run.
 */
#include "sandbox/check/policy_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/common/wide_int.h"
#include "sandbox/engine/run_summary.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {
namespace {

constexpr int64_t kMostCounts = 200;
// Infinity lets the comparisons work without a special case: no load is above it, and every finite
// load is below it.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Under a steady overload, reaching the maximum should take less than this.
constexpr int64_t kSlowestScaleOut = 3600;
// Ends the count of actions in checkScaleOutSpeed, which would otherwise take a billion rounds for
// steps of 1 towards a maximum of a billion.
constexpr int64_t kMostScaleOuts = 10000;
constexpr int64_t kMinutesOfWeek = 7 * 1440;
const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// "16.7", "100", "0.05": a number for a sentence.
std::string decimal(double value) {
  char text[48];
  // Small values keep two significant digits, because one decimal place would turn 0.05 into 0.1
  // or 0.0. From 1 upwards one decimal is kept, and dropped when it is zero, so 100.0 becomes
  // "100".
  if (value != 0 && std::fabs(value) < 1) {
    std::snprintf(text, sizeof text, "%.2g", value);
  } else {
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string out = text;
    if (out.ends_with(".0")) out.resize(out.size() - 2);
    return out;
  }
  return text;
}

// "1 instance", "3 instances".
std::string instances(int64_t count) {
  return std::to_string(count) + (count == 1 ? " instance" : " instances");
}

// "2 to 6 instances", or "2 instances" when both limits are 2.
std::string limitsText(int64_t minCount, int64_t maxCount) {
  return minCount == maxCount ? instances(minCount)
                              : std::to_string(minCount) + " to " + instances(maxCount);
}

std::string ruleName(std::size_t index) { return "policyTriggers[" + std::to_string(index) + "]"; }

// A count plus or minus a step, within the 64-bit range.
int64_t added(int64_t count, int64_t change) {
  // The sum is formed in 128 bits because signed 64-bit overflow is undefined; INT64_MAX plus 1
  // ends as INT64_MAX.
  const Int128 sum = static_cast<Int128>(count) + change;
  return static_cast<int64_t>(std::clamp<Int128>(sum, INT64_MIN, INT64_MAX));
}

// The instances one action adds or removes at `count`, as the engine
// computes it: a percentage is rounded up, at least one.
int64_t stepAt(int64_t count, int64_t step, bool percentage) {
  if (!percentage) return step;
  // Adding 99 before the division rounds up: 10 % of 25 is (250 + 99) / 100 = 3. A count of 0
  // gives 0 here, which the clamp raises to 1.
  const Int128 change = (static_cast<Int128>(count) * step + 99) / 100;
  return static_cast<int64_t>(std::clamp<Int128>(change, 1, INT64_MAX));
}

// Where a rule acts, as loads per instance: it breaches upward above
// outLoad and downward below inLoad.
struct Bands {
  double outLoad = kNever;  // kNever: never above; below 0: always above
  double inLoad = 0;        // 0: never below; kNever: always below
};

// Translates both thresholds from the metric's unit into load per instance. With Memory at 20 +
// 0.6 × L, an upper threshold of 80 becomes 100 requests/s and a lower one of 32 becomes 20.
// Thresholds the metric cannot cross get the special values of Bands and are not passed to LoadAt.
Bands bandsOf(const ScalingRule& rule, const MetricModel& model) {
  Bands bands;
  const double upper = static_cast<double>(rule.upperThreshold);
  const double lower = static_cast<double>(rule.lowerThreshold);
  const double rest = model.AtRest(rule.metricType);
  const std::optional<double> ceiling = model.Ceiling(rule.metricType);
  // An idle instance is already above the threshold, and -1 lies below every possible load, 0
  // included. An upper threshold equal to the ceiling matches neither branch and keeps kNever,
  // since a metric capped there never exceeds it.
  if (upper < rest) {
    bands.outLoad = -1;
  } else if (!ceiling || upper < *ceiling) {
    bands.outLoad = model.LoadAt(rule.metricType, upper);
  }
  // The comparison is strict: at a lower threshold equal to the ceiling, an instance that reports
  // the ceiling is no longer below it, so that case goes through LoadAt.
  if (ceiling && lower > *ceiling) {
    bands.inLoad = kNever;
  } else if (lower > rest) {
    bands.inLoad = model.LoadAt(rule.metricType, lower);
  }
  return bands;
}

// A set of instance limits and where it comes from.
struct Limits {
  std::string subject;  // "" for the policy's own
  int64_t minCount = 0;
  int64_t maxCount = 0;
};

// One action of the steady-demand play.
struct Move {
  int64_t to = 0;
  std::size_t rule = 0;
};

// Runs all checks on one policy and collects their findings. It keeps references to the policy and
// the model, so both must outlive it, and it is meant for a single Run, which moves the findings
// out. The bands and limits are computed once in the constructor and only read afterwards.
class Checker {
 public:
  Checker(const ScalingPolicy& policy, const MetricModel& model, int64_t nowMillis)
      : policy_(policy), model_(model), nowSeconds_(nowMillis / 1000) {
    // Keeps bands_[i] in step with policy.rules[i]; the checks use one index for both.
    for (const ScalingRule& rule : policy.rules) bands_.push_back(bandsOf(rule, model));
    // The policy's own limits must come first: checkLimits starts comparing at index 1, and the
    // empty subject marks them in messages.
    limits_.push_back({"", policy.minCount, policy.maxCount});
    for (std::size_t i = 0; i < policy.recurring.size(); ++i) {
      limits_.push_back({"schedules.recurringSchedule[" + std::to_string(i) + "]",
                         policy.recurring[i].minCount, policy.recurring[i].maxCount});
    }
    for (std::size_t i = 0; i < policy.dates.size(); ++i) {
      limits_.push_back({"schedules.specificDate[" + std::to_string(i) + "]",
                         policy.dates[i].minCount, policy.dates[i].maxCount});
    }
  }

  // No check reads what another one found, so this order decides only the order of the report.
  std::vector<Finding> Run() {
    checkRuleBands();
    checkLimits();
    checkFlapping();
    checkCoolDowns();
    checkScaleOutSpeed();
    checkRecurringOverlaps();
    checkDates();
    return std::move(findings_);
  }

 private:
  void add(std::string kind, std::string subject, std::string message) {
    findings_.push_back({std::move(kind), std::move(subject), std::move(message)});
  }

  std::string describeRule(std::size_t index) const {
    return ruleName(index) + " (" + policy_.rules[index].metricType + ")";
  }

  std::string valueText(const std::string& metricType, double value) const {
    return decimal(value) + std::string(MetricUnit(metricType));
  }

  void checkRuleBands() {
    for (std::size_t i = 0; i < policy_.rules.size(); ++i) {
      const ScalingRule& rule = policy_.rules[i];
      const std::string& metric = rule.metricType;
      const double rest = model_.AtRest(metric);
      const std::optional<double> ceiling = model_.Ceiling(metric);
      const std::string upper = valueText(metric, static_cast<double>(rule.upperThreshold));
      const std::string lower = valueText(metric, static_cast<double>(rule.lowerThreshold));
      // The ceiling can be dereferenced here because bandsOf leaves kNever in place only when the
      // metric has a ceiling that the upper threshold does not stay under.
      if (bands_[i].outLoad == kNever) {
        add("never-scales-out", ruleName(i),
            describeRule(i) + " never scales out: under the model an instance reports at most " +
                valueText(metric, *ceiling) + ", never above its upperThreshold " + upper + ".");
      } else if (bands_[i].outLoad < 0) {
        add("always-scales-out", ruleName(i),
            describeRule(i) + " always scales out: under the model an idle instance reports " +
                valueText(metric, rest) + ", already above its upperThreshold " + upper + ".");
      }
      // The two sides are judged apart, so one rule can yield a finding for each. A Throughput
      // rule with a lowerThreshold of 0 ends here, as an idle instance reports 0 and nothing is
      // below that.
      if (bands_[i].inLoad == 0) {
        add("never-scales-in", ruleName(i),
            describeRule(i) + " never scales in: under the model an idle instance reports " +
                valueText(metric, rest) + ", never below its lowerThreshold " + lower + ".");
      } else if (bands_[i].inLoad == kNever) {
        add("always-scales-in", ruleName(i),
            describeRule(i) + " always scales in: under the model an instance reports at most " +
                valueText(metric, *ceiling) + ", always below its lowerThreshold " + lower + ".");
      }
    }
  }

  void checkLimits() {
    for (std::size_t i = 1; i < limits_.size(); ++i) {
      const Limits& limits = limits_[i];
      if (limits.minCount == policy_.minCount && limits.maxCount == policy_.maxCount) {
        add("same-limits", limits.subject,
            limits.subject + " sets the policy's own limits (" +
                limitsText(limits.minCount, limits.maxCount) + "): it changes nothing.");
      }
    }
    // A fixed count is worth a finding only if there are rules it keeps from acting; the
    // comparison of limits above holds without rules too.
    if (policy_.rules.empty()) return;
    for (const Limits& limits : limits_) {
      if (limits.minCount != limits.maxCount) continue;
      const std::string count = std::to_string(limits.minCount);
      if (limits.subject.empty()) {
        add("fixed-count", "instanceMinCount, instanceMaxCount",
            "instanceMinCount and instanceMaxCount are both " + count + ": no rule can scale" +
                (policy_.hasSchedules ? " while no schedule is in force." : " at all."));
      } else {
        add("fixed-count", limits.subject,
            limits.subject + " fixes the count at " + count +
                " (minInstCount = maxInstCount): no rule can scale while it is in force.");
      }
    }
  }

  // The engine's next count at `count` instances under the steady `demand`,
  // within `limits`: out beats in, the most instances win, then the earlier
  // rule; none when nothing acts.
  std::optional<Move> next(int64_t count, double demand, const Limits& limits) const {
    // A steady demand spreads evenly, so each move changes the load in inverse proportion: 210
    // requests/s are 70 each at 3 instances and 105 each at 2.
    const double load = demand / static_cast<double>(count);
    std::optional<Move> best;
    bool breachingUp = false;
    for (std::size_t i = 0; i < policy_.rules.size(); ++i) {
      // A load exactly on the edge does not act. The same holds for scaling in below, so two rules
      // that share an edge are both quiet on it.
      if (!(load > bands_[i].outLoad)) continue;
      breachingUp = true;
      const ScalingRule& rule = policy_.rules[i];
      const int64_t target = std::min(
          limits.maxCount, added(count, stepAt(count, rule.stepUp, rule.scaleOutPercentage)));
      // A step that the maximum cuts to nothing is no move. The strict comparison with the best so
      // far leaves a tie to the earlier rule.
      if (target > count && (!best || target > best->to)) best = Move{target, i};
    }
    // An upward breach blocks scaling in even when no move came of it. At the maximum, with one
    // rule above its upper threshold and another below its lower one, the count therefore rests.
    if (breachingUp) return best;
    for (std::size_t i = 0; i < policy_.rules.size(); ++i) {
      if (!(load < bands_[i].inLoad)) continue;
      const ScalingRule& rule = policy_.rules[i];
      const int64_t target = std::max(
          limits.minCount, added(count, -stepAt(count, rule.stepDown, rule.scaleInPercentage)));
      // Among scale-ins the highest target wins, which is the smallest cut: from 10 instances, a
      // rule going to 8 beats one going to 5.
      if (target < count && (!best || target > best->to)) best = Move{target, i};
    }
    return best;
  }

  // What the counts do from `count` under the steady `demand`: each count
  // with the move that leaves it, up to the count that rests or repeats.
  std::vector<std::pair<int64_t, Move>> play(int64_t count, double demand,
                                             const Limits& limits) const {
    // Ends in one of three ways: nothing acts, a count comes back that has already moved, or six
    // moves are recorded. The returning count is not added again; it shows only as the target of
    // the last move.
    std::vector<std::pair<int64_t, Move>> moves;
    while (moves.size() < 6) {
      for (const auto& step : moves) {
        if (step.first == count) return moves;
      }
      std::optional<Move> move = next(count, demand, limits);
      if (!move) break;
      moves.push_back({count, *move});
      count = move->to;
    }
    return moves;
  }

  // The story of a play: what each count sees and what it does, and how
  // it ends.
  std::string story(double demand, const std::vector<std::pair<int64_t, Move>>& moves) const {
    std::string out = "Under a steady " + decimal(demand) + " requests/s";
    for (std::size_t i = 0; i < moves.size() && i < 4; ++i) {
      const auto& [count, move] = moves[i];
      const ScalingRule& rule = policy_.rules[move.rule];
      const double load = demand / static_cast<double>(count);
      const bool out_ = move.to > count;
      out += i == 0 ? ": " : "; ";
      out +=
          "at " + instances(count) + " (" + decimal(load) + " requests/s each) " + rule.metricType +
          " is " + valueText(rule.metricType, model_.AtLoad(rule.metricType, load)) + ", " +
          (out_ ? "above " + valueText(rule.metricType, static_cast<double>(rule.upperThreshold))
                : "below " + valueText(rule.metricType, static_cast<double>(rule.lowerThreshold))) +
          ", so " + ruleName(move.rule) + " scales " + (out_ ? "out" : "in") + " to " +
          std::to_string(move.to);
    }
    // Needs at least one move. reportReversal meets this, because it plays from a count at which
    // next has just returned a move.
    const int64_t last = moves.back().second.to;
    // A last target that has itself made a move closes a cycle, as next depends on nothing but the
    // count, the demand and the limits.
    for (const auto& step : moves) {
      if (step.first == last) return out + "; and round again.";
    }
    return out + (moves.size() > 4 ? "; ..." : "") + "; then the count rests at " +
           std::to_string(last) + ".";
  }

  // "Memory > 80 % at ≥ 100 requests/s per instance".
  std::string bandText(std::size_t index, bool out) const {
    const ScalingRule& rule = policy_.rules[index];
    const double threshold = static_cast<double>(out ? rule.upperThreshold : rule.lowerThreshold);
    std::string text =
        rule.metricType + (out ? " > " : " < ") + valueText(rule.metricType, threshold);
    // For a metric measured in requests/s the threshold is itself the load, so the second figure
    // would only repeat the first.
    if (MetricUnit(rule.metricType) != " requests/s") {
      text += std::string(out ? " at ≥ " : " at ≤ ") +
              decimal(out ? bands_[index].outLoad : bands_[index].inLoad) +
              " requests/s per instance";
    }
    return text;
  }

  // How one rule's action lands in its own opposite band.
  std::string ownReversal(std::size_t index, int64_t from, int64_t to) const {
    const ScalingRule& rule = policy_.rules[index];
    const bool in = to < from;
    const double edge = in ? bands_[index].inLoad : bands_[index].outLoad;
    // The total demand stays the same during the action, so the load changes by from/to. Scaling
    // in from 3 to 2 at a lower edge of 80 requests/s lands at 80 × 3 / 2 = 120, which is above an
    // upper edge of 100. The edge is used here, not the demand that was played, so the figures can
    // differ from those in the story.
    const double landed = edge * static_cast<double>(from) / static_cast<double>(to);
    std::string message =
        describeRule(index) + " flaps on its own: scaling " + (in ? "in by " : "out by ") +
        std::to_string(in ? from - to : to - from) + " from " + instances(from) + " at its " +
        (in ? "lowerThreshold " : "upperThreshold ") +
        valueText(rule.metricType,
                  static_cast<double>(in ? rule.lowerThreshold : rule.upperThreshold)) +
        (in ? " raises the load per instance " + std::to_string(from) + "/" + std::to_string(to) +
                  " times"
            : " cuts the load per instance to " + std::to_string(from) + "/" + std::to_string(to) +
                  " of it") +
        ", to " + decimal(landed) + " requests/s";
    if (MetricUnit(rule.metricType) != " requests/s") {
      message += " (" + rule.metricType + " " +
                 valueText(rule.metricType, model_.AtLoad(rule.metricType, landed)) + ")";
    }
    message += in ? ", above its upperThreshold " +
                        valueText(rule.metricType, static_cast<double>(rule.upperThreshold)) +
                        ": n/(n-k) × lower ≥ upper."
                  : ", below its lowerThreshold " +
                        valueText(rule.metricType, static_cast<double>(rule.lowerThreshold)) + ".";
    return message;
  }

  // An action right after which another (or the same) rule reverses it.
  void reportReversal(int64_t count, double demand, const Limits& limits, const Move& first,
                      const Move& second) {
    const bool firstOut = first.to > count;
    // The two moves go in opposite directions, so exactly one of them is the scale-out and the
    // other rule is the one scaling in.
    const std::size_t outRule = firstOut ? first.rule : second.rule;
    const std::size_t inRule = firstOut ? second.rule : first.rule;
    // Each pair of rules is told once, whatever the demand, the limits or the role of each rule,
    // as the lower index goes first in the key. The first case found supplies the example, so the
    // order of the search in checkFlapping decides which one is shown.
    if (!reported_.insert({std::min(outRule, inRule), std::max(outRule, inRule)}).second) return;
    const std::string told =
        " " + story(demand, play(count, demand, limits)) +
        (limits.subject.empty() ? ""
                                : " This happens within the limits of " + limits.subject + " (" +
                                      limitsText(limits.minCount, limits.maxCount) + ").");
    if (outRule == inRule) {
      add("rule-flaps", ruleName(outRule), ownReversal(outRule, count, first.to) + told);
      return;
    }
    const std::string subject =
        ruleName(std::min(outRule, inRule)) + ", " + ruleName(std::max(outRule, inRule));
    // If the scale-out band begins at or below the load where the scale-in band ends, the
    // thresholds themselves collide, whatever the steps. Otherwise there is a quiet gap between
    // the bands, and the message blames the step that jumps across it.
    if (bands_[outRule].outLoad <= bands_[inRule].inLoad) {
      add("rules-undo-each-other", subject,
          bandText(outRule, true) + " meets " + bandText(inRule, false) +
              ": these rules will undo each other." + told);
    } else {
      add("rules-undo-each-other", subject,
          describeRule(first.rule) + " scales " +
              (firstOut ? "out into the scale-in" : "in into the scale-out") + " band of " +
              describeRule(second.rule) + ": these rules will undo each other." + told);
    }
  }

  // Plays every steady demand within each set of limits: between two
  // demands at which some rule's verdict changes at some count, every
  // count acts alike, so one demand inside each such span tells all. An
  // action that the next action reverses is a flap.
  void checkFlapping() {
    // Take limits of 1 to 3 and one Throughput rule that acts above 100 and below 80 in steps of
    // 1. The edges are 80, 100, 160, 200, 240 and 300. The span from 200 to 240 is played at 210:
    // 3 instances get 70 each and go to 2, which get 105 each and go back to 3, so the rule flaps.
    const std::size_t rules = policy_.rules.size();
    if (rules == 0) return;
    // Fewer counts for many rules: the play costs rules² × counts².
    const int64_t counts = std::clamp<int64_t>(
        static_cast<int64_t>(std::sqrt(4e6 / (2.0 * static_cast<double>(rules * rules)))), 2,
        kMostCounts);
    for (const Limits& limits : limits_) {
      if (limits.minCount >= limits.maxCount) continue;
      // The cap above shrinks as rules are added: one rule gives the root of 2000000, cut to 200,
      // and ten rules give 141. Limits of 2 to 6 hold five counts, hence the + 1.
      const int64_t played = std::min(counts, limits.maxCount - limits.minCount + 1);
      std::vector<double> edges;
      for (int64_t slot = 0; slot < played; ++slot) {
        const double count = static_cast<double>(limits.minCount + slot);
        for (const Bands& bands : bands_) {
          for (double load : {bands.outLoad, bands.inLoad}) {
            // The special values 0, -1 and kNever have no finite demand at which a verdict
            // changes, so they give no edge.
            if (load > 0 && load != kNever) edges.push_back(load * count);
          }
        }
      }
      std::sort(edges.begin(), edges.end());
      // unique removes only neighbouring duplicates, so it relies on the sort. Equal edges left in
      // would form empty spans with no demand inside.
      edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
      std::vector<std::pair<double, double>> spans;  // (low, high) open spans of demand
      // With no edge each rule acts always or never on either side, so any one demand is as good
      // as another.
      if (edges.empty()) {
        spans.push_back({0, 1000});
      } else {
        spans.push_back({0, edges.front()});
        for (std::size_t i = 1; i < edges.size(); ++i) spans.push_back({edges[i - 1], edges[i]});
        // Beyond the highest edge no verdict changes at the played counts, so one demand up there
        // covers all larger ones.
        spans.push_back({edges.back(), edges.back() * 2});
      }
      // A rule that flaps on its own is told by its scale-in first, as
      // n/(n-k) × lower ≥ upper, when it can be.
      for (const bool ownScaleInFirst : {true, false}) {
        for (const auto& [low, high] : spans) {
          const double demand = roundest(low, high);
          for (int64_t slot = 0; slot < played; ++slot) {
            const int64_t count = limits.minCount + slot;
            std::optional<Move> first = next(count, demand, limits);
            if (!first) continue;
            // The demand and the limits stay the same for the second move; only the count differs,
            // which is what makes the pair a consequence of the policy alone.
            std::optional<Move> second = next(first->to, demand, limits);
            // Equal directions mean the count is still on its way and nothing was reversed.
            if (!second || (first->to > count) == (second->to > first->to)) continue;
            // The first pass lets through only a scale-in that the same rule reverses. The second
            // pass meets those cases again, where reported_ drops them, and adds the rest.
            if (ownScaleInFirst && (first->to > count || first->rule != second->rule)) continue;
            reportReversal(count, demand, limits, *first, *second);
          }
        }
      }
    }
  }

  // The roundest number strictly between `low` and `high`.
  static double roundest(double low, double high) {
    // Tries units from the power of ten at or above `high` downwards, each whole and then halved.
    // Between 200 and 240 the steps 1000, 500, 100 and 50 overshoot with 1000, 500, 300 and 250,
    // and step 10 gives 210. The lower bound of 1e-9 keeps log10 away from zero, and a span too
    // narrow for every step gets its midpoint.
    for (double unit = std::pow(10.0, std::ceil(std::log10(std::max(high, 1e-9)))); unit > 1e-6;
         unit /= 10) {
      for (double factor : {1.0, 0.5}) {
        const double step = unit * factor;
        // The floor plus one gives the first multiple strictly above `low`, even when `low` is a
        // multiple itself.
        const double candidate = std::floor(low / step + 1) * step;
        if (candidate > low && candidate < high) return candidate;
      }
    }
    return (low + high) / 2;
  }

  void checkCoolDowns() {
    for (std::size_t i = 0; i < policy_.rules.size(); ++i) {
      const ScalingRule& rule = policy_.rules[i];
      const struct {
        int64_t coolDown;
        const char* key;
        const char* action;
      } sides[] = {{rule.coolDownUpSeconds, "stepUpCoolDownSecs", "scale out"},
                   {rule.coolDownDownSeconds, "stepDownCoolDownSecs", "scale in"}};
      for (const auto& side : sides) {
        // A cool-down as long as the window is enough, since the window then holds only values
        // from after the action. With 60 s against a window of 120 s, 60 s of the average are
        // still from before it.
        if (side.coolDown >= rule.statWindowSeconds) continue;
        add("cool-down-shorter-than-window", ruleName(i),
            describeRule(i) + ": its " + side.key + " " + std::to_string(side.coolDown) +
                " s is shorter than its statWindow " + std::to_string(rule.statWindowSeconds) +
                " s, so it may " + side.action + " again on an average that still holds " +
                std::to_string(rule.statWindowSeconds - side.coolDown) +
                " s measured before its last action.");
      }
    }
  }

  void checkScaleOutSpeed() {
    if (policy_.maxCount <= policy_.minCount) return;
    std::optional<int64_t> fastest;
    std::size_t fastestRule = 0;
    int64_t fastestActions = 0;
    for (std::size_t i = 0; i < policy_.rules.size(); ++i) {
      const ScalingRule& rule = policy_.rules[i];
      // A rule that cannot breach upward under the model would make the scale-out look faster than
      // it can be.
      if (bands_[i].outLoad == kNever) continue;
      int64_t actions = 0;
      // Counts the actions needed, the last of which may overshoot: from 2 to 10 in steps of 3 the
      // counts are 5, 8 and 11, so three actions. After more than kMostScaleOuts the loop gives
      // up, and the time below is then a lower bound.
      for (int64_t count = policy_.minCount; count < policy_.maxCount && actions <= kMostScaleOuts;
           ++actions) {
        count = added(count, stepAt(count, rule.stepUp, rule.scaleOutPercentage));
      }
      // The first action waits for the window and the breach duration, each later one for a
      // cool-down. Three actions with 120 s, 60 s and a cool-down of 300 s take 180 + 2 × 300 =
      // 780 s. The minimum is below the maximum here, so there is at least one action.
      const int64_t seconds = rule.statWindowSeconds + rule.breachDurationSeconds +
                              (actions - 1) * rule.coolDownUpSeconds;
      if (!fastest || seconds < *fastest) {
        fastest = seconds;
        fastestRule = i;
        fastestActions = actions;
      }
    }
    // `fastest` stays empty when there are no rules or none can scale out.
    if (!fastest || *fastest <= kSlowestScaleOut) return;
    const ScalingRule& rule = policy_.rules[fastestRule];
    add("slow-to-scale-out", ruleName(fastestRule),
        "Scaling out from instanceMinCount " + std::to_string(policy_.minCount) +
            " to instanceMaxCount " + std::to_string(policy_.maxCount) + " takes " +
            HumanDuration(*fastest) + " of steady overload at best: " + describeRule(fastestRule) +
            " first acts after its statWindow and breachDuration (" +
            std::to_string(rule.statWindowSeconds + rule.breachDurationSeconds) + " s), then " +
            (fastestActions > kMostScaleOuts ? "more than " + std::to_string(kMostScaleOuts)
                                             : std::to_string(fastestActions)) +
            " actions in all, one per stepUpCoolDownSecs (" +
            std::to_string(rule.coolDownUpSeconds) + " s).");
  }

  // The minutes of the week (0 = Monday 00:00 UTC) a recurring schedule is
  // in force, at today's offset of its zone.
  std::vector<std::pair<int64_t, int64_t>> weekMinutes(const RecurringWindow& window) {
    // The shift is the zone's lead over UTC in minutes, so it is subtracted to get from local time
    // to UTC. Schedules of different zones can be compared only on that common scale.
    const int64_t shift = ZoneClock(window.zoneLabel).OffsetSeconds(nowSeconds_) / 60;
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (int day = 1; day <= 7; ++day) {
      // Bit 1 stands for Monday and bit 7 for Sunday; bit 0 is not looked at.
      if ((window.weekdays & (1u << day)) == 0) continue;
      int64_t from = (day - 1) * 1440 + window.startMinute - shift;
      int64_t to = (day - 1) * 1440 + window.endMinute - shift;
      // The remainder of a negative number is negative in C++, hence the second step: Monday 00:30
      // at an hour ahead of UTC is -30 and becomes 10050, Sunday 23:30. The end is then set from
      // the wrapped start, which preserves the length.
      from = (from % kMinutesOfWeek + kMinutesOfWeek) % kMinutesOfWeek;
      to = from + (window.endMinute - window.startMinute);
      // A span that runs past the end of the week is cut in two, because the overlap test compares
      // plain intervals without wrapping.
      if (to > kMinutesOfWeek) {
        spans.push_back({from, kMinutesOfWeek});
        spans.push_back({0, to - kMinutesOfWeek});
      } else {
        spans.push_back({from, to});
      }
    }
    return spans;
  }

  static std::string weekTime(int64_t minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minute % 1440 / 60),
                  static_cast<int>(minute % 60));
    return text;
  }

  void checkRecurringOverlaps() {
    for (std::size_t a = 0; a < policy_.recurring.size(); ++a) {
      for (std::size_t b = a + 1; b < policy_.recurring.size(); ++b) {
        std::vector<std::pair<int64_t, int64_t>> shared;
        for (const auto& [fromA, toA] : weekMinutes(policy_.recurring[a])) {
          for (const auto& [fromB, toB] : weekMinutes(policy_.recurring[b])) {
            const int64_t from = std::max(fromA, fromB);
            const int64_t to = std::min(toA, toB);
            // Ends are exclusive, so schedules that merely touch, one until 10:00 and one from
            // 10:00, do not overlap.
            if (from < to) shared.push_back({from, to});
          }
        }
        if (shared.empty()) continue;
        std::sort(shared.begin(), shared.end());
        int64_t minutes = 0;
        for (const auto& [from, to] : shared) minutes += to - from;
        // The first shared span, in the local time of the first schedule.
        const RecurringWindow& first = policy_.recurring[a];
        ZoneClock clock(first.zoneLabel);
        const int64_t shift = clock.OffsetSeconds(nowSeconds_) / 60;
        // Goes back from UTC to the first schedule's local time. Adding a week before the
        // remainder keeps the result from being negative when the zone is behind UTC.
        const int64_t from = (shared.front().first + shift + kMinutesOfWeek) % kMinutesOfWeek;
        const int64_t to = from + (shared.front().second - shared.front().first);
        // An end at midnight belongs to the day it closes: 1440 gives day 0, Monday, and prints as
        // 24:00 below. The remainder by 7 brings a span that crosses the week's end back to
        // Monday.
        const int64_t toDay = (to - 1) / 1440 % 7;
        std::string when = std::string(kDayNames[from / 1440]) + " " + weekTime(from);
        when += toDay == from / 1440 ? "–" : std::string(" to ") + kDayNames[toDay] + " ";
        when += to % 1440 == 0 ? "24:00" : weekTime(to);
        const std::string nameA = "schedules.recurringSchedule[" + std::to_string(a) + "]";
        const std::string nameB = "schedules.recurringSchedule[" + std::to_string(b) + "]";
        add("overlapping-schedules", nameA + ", " + nameB,
            nameA + " and " + nameB + " overlap on " + when + " (" + Visible(clock.Name(), 100) +
                ")" +
                (shared.size() > 1 ? ", " + HumanDuration(minutes * 60) + " a week in all" : "") +
                ": only " + nameA + " is in force then, with " +
                limitsText(first.minCount, first.maxCount) + ".");
      }
    }
  }

  void checkDates() {
    struct Span {
      int64_t from;
      int64_t to;
    };
    std::vector<Span> spans;
    for (std::size_t i = 0; i < policy_.dates.size(); ++i) {
      const DateWindow& date = policy_.dates[i];
      ZoneClock clock(date.zoneLabel);
      // When clocks are set back, a local time can occur twice. The start takes the first
      // occurrence and the end the second, so the window covers the repeated hour. A span is
      // stored for every date, over or not, which keeps spans[i] in step with policy_.dates[i].
      spans.push_back({clock.UtcSeconds(date.startMinute * 60, ZoneClock::Repeated::kFirst),
                       clock.UtcSeconds(date.endMinute * 60, ZoneClock::Repeated::kSecond)});
      const std::string name = "schedules.specificDate[" + std::to_string(i) + "]";
      // The end is exclusive, so a window that ends exactly now is already over.
      if (spans.back().to <= nowSeconds_) {
        add("schedule-over", name,
            name + " ended at " + FormatLocal(date.endMinute * 60, 0) + " (" +
                Visible(clock.Name(), 100) + "), before now (" +
                FormatLocal(nowSeconds_, clock.OffsetSeconds(nowSeconds_)) +
                "): it will never be in force.");
      }
    }
    for (std::size_t a = 0; a < spans.size(); ++a) {
      for (std::size_t b = a + 1; b < spans.size(); ++b) {
        // The spans are in UTC seconds, so dates of different zones compare directly; the message
        // then uses the zone of the earlier entry.
        const int64_t from = std::max(spans[a].from, spans[b].from);
        const int64_t to = std::min(spans[a].to, spans[b].to);
        if (from >= to) continue;
        ZoneClock clock(policy_.dates[a].zoneLabel);
        const std::string nameA = "schedules.specificDate[" + std::to_string(a) + "]";
        const std::string nameB = "schedules.specificDate[" + std::to_string(b) + "]";
        add("overlapping-schedules", nameA + ", " + nameB,
            nameA + " and " + nameB + " overlap from " +
                FormatLocal(from, clock.OffsetSeconds(from)) + " to " +
                FormatLocal(to, clock.OffsetSeconds(to)) + " (" + Visible(clock.Name(), 100) +
                "): only " + nameA + " is in force then, with " +
                limitsText(policy_.dates[a].minCount, policy_.dates[a].maxCount) + ".");
      }
    }
  }

  const ScalingPolicy& policy_;
  const MetricModel& model_;
  int64_t nowSeconds_;
  std::vector<Bands> bands_;
  std::vector<Limits> limits_;
  std::set<std::pair<std::size_t, std::size_t>> reported_;  // (out rule, in rule)
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckPolicy(const ScalingPolicy& policy, const MetricModel& model,
                                 int64_t nowMillis) {
  return Checker(policy, model, nowMillis).Run();
}

std::vector<Finding> RunFindings(const SimulationSummary& summary, ZoneClock& clock) {
  std::vector<Finding> findings;
  auto local = [&](int64_t millis, bool withDate) {
    // Rounds down before 1970 as well: -1 ms gives (-1 - 999) / 1000 = -1 s, where plain division
    // would give 0.
    const int64_t seconds = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
    const std::string text = FormatLocal(seconds, clock.OffsetSeconds(seconds), true);
    return withDate ? text : text.substr(11);
  };
  if (!summary.reversals.empty()) {
    // The set names each rule once and in ascending order, however many reversals it took part in.
    std::set<std::size_t> rules;
    for (const Reversal& reversal : summary.reversals) {
      rules.insert(reversal.firstRule);
      rules.insert(reversal.secondRule);
    }
    std::string subject;
    for (std::size_t rule : rules) subject += (subject.empty() ? "" : ", ") + ruleName(rule);
    const Reversal& first = summary.reversals.front();
    const std::size_t count = summary.reversals.size();
    findings.push_back(
        {"reversals", subject,
         "The run flaps: " + std::to_string(count) + (count == 1 ? " reversal" : " reversals") +
             " within two cool-downs, the first at " + local(first.firstMillis, true) + " (" +
             (first.firstOut ? "out" : "in") + " by " + ruleName(first.firstRule) + ", then " +
             (first.firstOut ? "in" : "out") + " by " + ruleName(first.secondRule) + " at " +
             local(first.secondMillis, false) + ")."});
  }
  if (summary.secondsUnderProvisioned > 0) {
    // Relies on the summary holding at least one span whenever its under-provisioned seconds are
    // above 0, as front() on an empty list is undefined.
    const TimeSpan& first = summary.underProvisioned.front();
    const double share = summary.seconds == 0
                             ? 0
                             : 100.0 * static_cast<double>(summary.secondsUnderProvisioned) /
                                   static_cast<double>(summary.seconds);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f", share);
    findings.push_back(
        {"under-provisioned", "instanceMaxCount",
         "The run is under-provisioned for " + HumanDuration(summary.secondsUnderProvisioned) +
             " (" + percent + " %), at the maximum in force and still breaching upward, " +
             std::to_string(summary.underProvisioned.size()) +
             (summary.underProvisioned.size() == 1 ? " time" : " times") + ", first from " +
             local(first.fromMillis, true) + " to " + local(first.toMillis, false) + "."});
  }
  return findings;
}

}  // namespace sandbox
