#include "sandbox/simulate/run_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace sandbox {
namespace {

void appendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "null";
    return;
  }
  char digits[32];
  // Seven significant digits: what a float holds.
  auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 7);
  out.append(digits, end);
}

void appendNumber(std::string& out, int64_t value) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

template <class Value>
void appendList(std::string& out, const std::vector<Value>& values, std::size_t stride,
                std::size_t offset) {
  out += '[';
  for (std::size_t i = offset; i < values.size(); i += stride) {
    if (i != offset) out += ',';
    if constexpr (std::is_same_v<Value, float>) {
      appendNumber(out, static_cast<double>(values[i]));
    } else {
      appendNumber(out, values[i]);
    }
  }
  out += ']';
}

}  // namespace

RunSeries::RunSeries(int64_t startMillis, int64_t stepMillis, int64_t steps, std::size_t rules)
    : startMillis_(startMillis),
      stepMillis_(stepMillis),
      stepsPerPoint_(std::max<int64_t>(1, (steps + kMostPoints - 1) / kMostPoints)),
      rules_(rules),
      demandSums_(rules, 0),
      averageSums_(rules, 0),
      averageSteps_(rules, 0) {
  const std::size_t points =
      static_cast<std::size_t>(std::max<int64_t>(0, (steps + stepsPerPoint_ - 1) / stepsPerPoint_));
  instances_.reserve(points);
  minCounts_.reserve(points);
  maxCounts_.reserve(points);
  demands_.reserve(points * rules);
  averages_.reserve(points * rules);
}

void RunSeries::Add(const SeriesStep& step) {
  highest_ = inPoint_ == 0 ? step.instances : std::max(highest_, step.instances);
  minCount_ = step.minCount;
  maxCount_ = step.maxCount;
  for (std::size_t rule = 0; rule < rules_; ++rule) {
    if (rule < step.demands.size()) demandSums_[rule] += step.demands[rule];
    if (rule < step.averages.size() && !std::isnan(step.averages[rule])) {
      averageSums_[rule] += step.averages[rule];
      ++averageSteps_[rule];
    }
  }
  if (++inPoint_ == stepsPerPoint_) Finish();
}

void RunSeries::Finish() {
  if (inPoint_ == 0) return;
  instances_.push_back(highest_);
  minCounts_.push_back(minCount_);
  maxCounts_.push_back(maxCount_);
  for (std::size_t rule = 0; rule < rules_; ++rule) {
    demands_.push_back(static_cast<float>(demandSums_[rule] / static_cast<double>(inPoint_)));
    averages_.push_back(
        averageSteps_[rule] == 0
            ? std::numeric_limits<float>::quiet_NaN()
            : static_cast<float>(averageSums_[rule] / static_cast<double>(averageSteps_[rule])));
    demandSums_[rule] = 0;
    averageSums_[rule] = 0;
    averageSteps_[rule] = 0;
  }
  inPoint_ = 0;
}

std::string RunSeries::JsonMembers(const std::vector<std::string>& ruleMembers,
                                   const std::string& indent) const {
  std::string out;
  auto member = [&](const char* key) {
    if (!out.empty()) out += ",\n";
    out += indent + "\"" + key + "\": ";
  };
  member("startMillis");
  appendNumber(out, startMillis_);
  member("stepSeconds");
  appendNumber(out, stepMillis_ * stepsPerPoint_ / 1000);
  member("points");
  appendNumber(out, static_cast<int64_t>(instances_.size()));
  member("instances");
  appendList(out, instances_, 1, 0);
  member("minCount");
  appendList(out, minCounts_, 1, 0);
  member("maxCount");
  appendList(out, maxCounts_, 1, 0);
  member("rules");
  out += "[";
  for (std::size_t rule = 0; rule < rules_; ++rule) {
    out += rule == 0 ? "\n" : ",\n";
    out += indent + "  {" + (rule < ruleMembers.size() ? ruleMembers[rule] + ", " : "") +
           "\"demand\": ";
    appendList(out, demands_, rules_, rule);
    out += ", \"metric\": ";
    appendList(out, averages_, rules_, rule);
    out += "}";
  }
  out += rules_ == 0 ? "]" : "\n" + indent + "]";
  return out;
}

}  // namespace sandbox
