#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sandbox/policy/scaling_policy.h"

namespace sandbox {

// What one step of a run adds to the report's series.
struct SeriesStep {
  int64_t instances = 0;
  int64_t minCount = 0;
  int64_t maxCount = 0;
  std::span<const double> demands;   // per rule: the demand of its metric, requests/s
  std::span<const double> averages;  // per rule: its window average; NaN while it has none
};

// The series of a run, as `--report` writes them: one point per step while
// the run has at most kMostPoints steps; a longer run has one point per the
// fewest steps that keep within that many points. A point holds the highest
// count and the limits of its last step, and each rule's demand and window
// average as their means over its steps (null where the rule had none),
// with three decimals at most.
class RunSeries {
 public:
  static constexpr int64_t kMostPoints = 100000;

  RunSeries(int64_t startMillis, int64_t stepMillis, int64_t steps, std::size_t rules);

  // The next step of the run.
  void Add(const SeriesStep& step);
  // Closes the last point, after the last step.
  void Finish();

  int64_t StepsPerPoint() const { return stepsPerPoint_; }
  // Appends the series to `out` as the members of a JSON object, without
  // the braces, each line after `indent`: "startMillis", "stepSeconds" (of
  // a point), "points", "instances", "minCount", "maxCount", and "rules":
  // each rule's "demand" and "metric" after the members `ruleMembers`
  // gives it (a JSON text of members).
  void AppendJsonMembers(std::string& out, const std::vector<std::string>& ruleMembers,
                         const std::string& indent) const;
  // About the size of that text, for reserving room.
  std::size_t JsonSize() const;

 private:
  int64_t startMillis_;
  int64_t stepMillis_;
  int64_t stepsPerPoint_;
  std::size_t rules_;
  int64_t inPoint_ = 0;  // steps added to the open point
  std::vector<int64_t> instances_;
  std::vector<int64_t> minCounts_;
  std::vector<int64_t> maxCounts_;
  std::vector<float> demands_;   // point × rule
  std::vector<float> averages_;  // point × rule; NaN for none
  std::vector<double> demandSums_;
  std::vector<double> averageSums_;
  std::vector<int64_t> averageSteps_;
  int64_t highest_ = 0;
  int64_t minCount_ = 0;
  int64_t maxCount_ = 0;
};

}  // namespace sandbox
