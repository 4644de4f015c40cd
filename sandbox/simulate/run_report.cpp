/*
 * Gathers the steps of a simulation into a bounded number of points and writes them as JSON text.
 * Add sums a step into the open point; once that holds stepsPerPoint_ steps, Finish turns the sums
 * into one entry per list and clears them. The caller calls Finish once more after the last step,
 * for a point left partly filled, and then AppendJsonMembers. The per-rule lists lie flat, point
 * after point, so that appendList can pick out one rule by a stride.
 */
#include "sandbox/simulate/run_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace sandbox {
namespace {

// The most characters a number of a list takes, its comma included.
constexpr std::size_t kWidestNumber = 32;

// Writes `value` at `cursor`; returns the end.
char* writeNumber(char* cursor, int64_t value) {
  return std::to_chars(cursor, cursor + kWidestNumber, value).ptr;
}

// With three decimals at most ("512.917", "100", "0.5"), as whole numbers
// are written: a float holds about seven digits, and a series holds
// hundreds of thousands of them.
char* writeNumber(char* cursor, double value) {
  // JSON has no NaN, so a missing average becomes null.
  if (std::isnan(value)) return std::copy_n("null", 4, cursor);
  const double scaled = value * 1000;
  // From here on the cast to int64_t could overflow, so such values go out in the form to_chars
  // gives them.
  if (!(std::fabs(scaled) < 9e18)) {
    return std::to_chars(cursor, cursor + kWidestNumber, value).ptr;
  }
  // Rounds half away from zero, as the cast drops the fraction: 512.9174 gives 512917.4, then
  // 512917, written as 512.917.
  int64_t thousandths = static_cast<int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
  // The sign is written apart because -0.25 has a whole part of 0, which would lose it. -0.0004
  // has already become 0 and gets no sign.
  if (thousandths < 0) {
    *cursor++ = '-';
    thousandths = -thousandths;
  }
  cursor = writeNumber(cursor, thousandths / 1000);
  const int64_t fraction = thousandths % 1000;
  if (fraction == 0) return cursor;
  *cursor++ = '.';
  *cursor++ = static_cast<char>('0' + fraction / 100);
  if (fraction % 100 == 0) return cursor;
  *cursor++ = static_cast<char>('0' + fraction / 10 % 10);
  if (fraction % 10 == 0) return cursor;
  *cursor++ = static_cast<char>('0' + fraction % 10);
  return cursor;
}

void appendNumber(std::string& out, int64_t value) {
  char digits[kWidestNumber];
  out.append(digits, writeNumber(digits, value));
}

// Writes every `stride`-th value from `offset` as a JSON list, straight
// into the text's room: a list holds up to a hundred thousand numbers.
template <class Value>
void appendList(std::string& out, const std::vector<Value>& values, std::size_t stride,
                std::size_t offset) {
  const std::size_t start = out.size();
  // Rounded up: 6 values with stride 3 and offset 1 give (6 - 1 + 2) / 3 = 2, those at 1 and 4.
  // The test keeps the unsigned subtraction from wrapping when the list ends before the offset.
  const std::size_t count =
      values.size() > offset ? (values.size() - offset + stride - 1) / stride : 0;
  // Asks for room for the widest case; the length returned at the end cuts the text to what was
  // written.
  out.resize_and_overwrite(start + 2 + count * kWidestNumber, [&](char* text, std::size_t) {
    char* cursor = text + start;
    *cursor++ = '[';
    for (std::size_t i = offset; i < values.size(); i += stride) {
      if (i != offset) *cursor++ = ',';
      if constexpr (std::is_same_v<Value, float>) {
        cursor = writeNumber(cursor, static_cast<double>(values[i]));
      } else {
        cursor = writeNumber(cursor, values[i]);
      }
    }
    *cursor++ = ']';
    return static_cast<std::size_t>(cursor - text);
  });
}

}  // namespace

// Both divisions round up: 250000 steps give 3 steps per point and 83334 points. Without steps the
// division gives 0, and the lower bound of 1 keeps the next one from dividing by zero.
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
    // One NaN would spoil the whole sum, so such steps are left out and the mean divides by
    // averageSteps_, not by inPoint_.
    if (rule < step.averages.size() && !std::isnan(step.averages[rule])) {
      averageSums_[rule] += step.averages[rule];
      ++averageSteps_[rule];
    }
  }
  if (++inPoint_ == stepsPerPoint_) Finish();
}

void RunSeries::Finish() {
  // No point is open right after Add has closed one, or when no step came; a further call then
  // adds nothing.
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

std::size_t RunSeries::JsonSize() const {
  // Room for the widest numbers: what is not written is never touched.
  return instances_.size() * (3 + 2 * rules_) * kWidestNumber + 1024;
}

void RunSeries::AppendJsonMembers(std::string& out, const std::vector<std::string>& ruleMembers,
                                  const std::string& indent) const {
  bool first = true;
  auto member = [&](const char* key) {
    if (!first) out += ",\n";
    first = false;
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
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
    // Entry point * rules_ + rule belongs to this rule: with two rules, rule 1 reads entries 1, 3,
    // 5 and so on.
    appendList(out, demands_, rules_, rule);
    out += ", \"metric\": ";
    appendList(out, averages_, rules_, rule);
    out += "}";
  }
  out += rules_ == 0 ? "]" : "\n" + indent + "]";
}

}  // namespace sandbox
