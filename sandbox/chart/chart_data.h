#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sandbox/engine/history_record.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {

// What one step of a run shows on a chart.
struct ChartStep {
  int64_t timeMillis = 0;
  double demand = 0;  // requests per second, of the metric the chart follows
  int64_t instances = 0;
  int64_t minCount = 0;  // limits in force
  int64_t maxCount = 0;
  // Each rule's window average, per instance, as the rule sees it; NaN
  // while it has none.
  std::span<const double> averages;
};

// A rule's panel: its metric as the rule sees it, against its thresholds.
struct ChartRule {
  std::string name;  // "policyTriggers[0] Memory"
  std::string unit;  // "%", "ms", "requests/s"
  double lower = 0;
  double upper = 0;
  int64_t statWindowSeconds = 0;
};

// One column of a chart: what the steps within its span of time showed.
struct ChartColumn {
  int64_t startMillis = 0;
  double demand = 0;      // the highest
  int64_t instances = 0;  // the highest
  int64_t minCount = 0;   // limits at the column's last step
  int64_t maxCount = 0;
  bool scaledOut = false;
  bool scaledIn = false;
  bool byLimits = false;  // an action of a schedule or of the limits
  bool failed = false;
};

// One run squeezed into `columns` columns of equal time over the window
// [startMillis, endMillis), fed one step at a time, so that no run needs
// its steps kept. A column without a step of its own (narrower than a step)
// repeats its neighbour on the left.
class ChartData {
 public:
  ChartData(int64_t startMillis, int64_t endMillis, int columns, std::vector<ChartRule> rules);

  void AddStep(const ChartStep& step);
  void AddRecord(const HistoryRecord& record);

  int Width() const { return static_cast<int>(columns_.size()); }
  bool Empty() const { return !anyStep_; }
  int64_t StartMillis() const { return startMillis_; }
  int64_t EndMillis() const { return endMillis_; }
  const std::vector<ChartRule>& Rules() const { return rules_; }
  // The column at `index`, with gaps filled.
  const ChartColumn& Column(int index) const;
  // The lowest and highest window average of `rule` in the column at
  // `index`; NaN for both when the rule had none there.
  double RuleLow(int index, std::size_t rule) const;
  double RuleHigh(int index, std::size_t rule) const;
  // The column whose span holds `timeMillis`, clamped to the chart.
  int ColumnOf(int64_t timeMillis) const;

 private:
  void fill() const;
  void flush() const;

  int64_t startMillis_;
  int64_t endMillis_;
  std::vector<ChartRule> rules_;
  mutable std::vector<ChartColumn> columns_;
  mutable std::vector<float> ruleLow_;  // column × rule
  mutable std::vector<float> ruleHigh_;
  mutable std::vector<bool> seen_;
  mutable bool filled_ = true;
  bool anyStep_ = false;
  // The open column, of the last step, its span [start, end) and what its
  // steps showed so far.
  std::size_t open_ = 0;
  int64_t openStart_ = 0;
  int64_t openEnd_ = 0;
  mutable bool openSteps_ = false;
  mutable double openDemand_ = -1e300;
  mutable int64_t openInstances_ = INT64_MIN;
  mutable int64_t openMinCount_ = 0;
  mutable int64_t openMaxCount_ = 0;
  mutable std::vector<double> openLow_;  // per rule; +infinity for none
  mutable std::vector<double> openHigh_;
};

// What a chart says besides its data.
struct ChartDescription {
  std::string title;
  std::string demandLabel;           // "Demand (requests per second)"
  std::string zoneName;              // the zone of the time axis
  std::vector<std::string> summary;  // lines under the chart
};

// A run on a chart; a comparison has two, the first drawn as A.
struct ChartRun {
  const ChartData* data = nullptr;
  std::string name;                        // "policy.json"
  std::span<const HistoryRecord> records;  // its actions, oldest first, for the SVG's marks
};

// A label of the time axis at `column`.
struct AxisTick {
  int column = 0;
  std::string text;  // "14:00" for charts of up to three days, "01-15" for longer ones
};

// Ticks at the columns whose span holds an instant where the local time of
// `clock` passes a multiple of the smallest round interval (10 minutes to a
// week) that keeps ticks at least `spacing` columns apart.
std::vector<AxisTick> AxisTicks(const ChartData& data, ZoneClock& clock, int spacing);

// Round values for an axis from 0 up to at least `highest`: `top`, the
// axis's end, is `count` steps of `step`, each 1, 2, 2.5 or 5 times a power
// of ten, with `count` at most `most`; with `whole`, steps of whole numbers
// (1, 2 or 5 times a power of ten, at least 1), for counts.
struct AxisScale {
  double top = 1;
  double step = 1;
  int count = 1;
};
AxisScale NiceScale(double highest, int most, bool whole = false);

// "950", "1.2k", "15k", "2.5M", "0.5": a value for an axis label, at most
// five characters for values up to 999G.
std::string AxisLabel(double value);

}  // namespace sandbox
