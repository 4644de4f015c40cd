/*
 * Draws the chart as lines of Unicode text, one character per data column. Panels are written row
 * by row from the top: each row stands for a range of values, and each column's character tells
 * how far its value reaches into that range. Every row begins with a label and one axis character,
 * kMargin + 1 columns together, and the time axis and legend count on that to line up. The data
 * should have the column count TerminalChartColumns gives for the same width, or the rows will not
 * match the wrapped text.
 */
#include "sandbox/chart/terminal_chart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sandbox/common/text_layout.h"

namespace sandbox {
namespace {

// Value labels stand right-aligned in kMargin - 1 columns, a blank after
// them, then the axis: a wider label is cut, never moving the axis.
constexpr int kMargin = 7;
constexpr int kDemandRows = 5;
constexpr int kMostInstanceRows = 10;
constexpr int kRuleRows = 5;
// Indexed by the number of eighths filled, from 0 to 8.
const char* const kEighths[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

// Length is counted in bytes, which equals columns only for ASCII, so labels must keep to it.
std::string label(std::string text) {
  text = text.substr(0, kMargin - 1);
  return std::string(static_cast<std::size_t>(kMargin - 1) - text.size(), ' ') + text + " ";
}

// The cell of a bar of `value` in the row from `bottom` up to
// bottom + step: a value above the bottom fills at least an eighth, so
// small values stay visible; none when the bar stays below.
const char* barCell(double value, double bottom, double step) {
  // NaN fails this comparison too, so a column without an average gets no bar.
  if (!(value > bottom)) return nullptr;
  // A value of 13 in the row from 10 to 15 gives 3 / 5 * 8 = 4.8, rounded to 5 eighths. A value
  // above the row is held at 8, a full block.
  const long eighths = std::lround((value - bottom) / step * 8);
  return kEighths[std::clamp<long>(eighths, 1, 8)];
}

// Keeps references to its arguments and gathers output in out_, so it must not outlive them. The
// number of columns comes from the first run and is used to read the others as well.
class Renderer {
 public:
  Renderer(const ChartDescription& chart, std::span<const ChartRun> runs, ZoneClock& clock,
           int width)
      : chart_(chart),
        runs_(runs),
        clock_(clock),
        width_(static_cast<std::size_t>(std::max(40, width))),
        columns_(runs.front().data->Width()) {}

  std::string Render() {
    out_ = WrapText(chart_.title, width_) + "\n";
    if (runs_.front().data->Empty()) {
      return out_ + "Nothing to show: the window holds no step.\n";
    }
    demandPanel();
    if (runs_.size() == 1) {
      instancePanel();
    } else {
      comparedInstancePanel();
    }
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      eventRow(runs_.size() == 1 ? "events" : i == 0 ? "A" : "B", runs_[i]);
    }
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      for (std::size_t rule = 0; rule < runs_[i].data->Rules().size(); ++rule) {
        rulePanel(runs_.size() == 1 ? "" : i == 0 ? "A " : "B ", *runs_[i].data, rule);
      }
    }
    timeAxis();
    // Indented by the margin and the axis character, so the legend starts under the first data
    // column.
    indented("time in " + chart_.zoneName +
                 "; ▲ scale out, ▼ scale in, ↕ both, ◆ schedule or limits, x failed",
             kMargin + 1, 0);
    out_ += "\n";
    for (const std::string& line : chart_.summary) {
      // A line that fits stays as it is (a table keeps its columns); a
      // listed line (indented) keeps its indentation when it wraps.
      if (DisplayColumns(line) <= width_) {
        out_ += line + "\n";
        continue;
      }
      // A line of nothing but blanks has no first other character; the minimum then turns npos
      // into the line's length.
      const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
      indented(line, indent, 2);
    }
    return out_;
  }

 private:
  const ChartData& first() const { return *runs_.front().data; }

  void heading(const std::string& text) { out_ += WrapText(text, width_, 2); }

  // `text` wrapped within the width, every line `indent` columns in, and
  // the lines after the first `hanging` more.
  void indented(const std::string& text, std::size_t indent, std::size_t hanging) {
    const std::string wrapped = WrapText(text, width_ - indent, hanging);
    // Relies on a line feed at the end of every wrapped line, the last included: each round looks
    // for the next one and continues behind it.
    for (std::size_t start = 0; start < wrapped.size();) {
      const std::size_t end = wrapped.find('\n', start);
      out_ += std::string(indent, ' ') + wrapped.substr(start, end + 1 - start);
      start = end + 1;
    }
  }

  void demandPanel() {
    double peak = 0;
    for (int i = 0; i < columns_; ++i) peak = std::max(peak, first().Column(i).demand);
    const AxisScale scale = NiceScale(peak, kDemandRows);
    heading(chart_.demandLabel);
    // Row r covers the values from (r - 1) * step to r * step and is labelled with its upper end,
    // so the highest row comes first and row 1 stands on zero.
    for (int row = scale.count; row >= 1; --row) {
      const double bottom = (row - 1) * scale.step;
      out_ += label(AxisLabel(row * scale.step)) + "┤";
      for (int i = 0; i < columns_; ++i) {
        const char* cell = barCell(first().Column(i).demand, bottom, scale.step);
        out_ += cell == nullptr ? " " : cell;
      }
      out_ += "\n";
    }
  }

  AxisScale instanceScale() const {
    int64_t highest = 1;
    // Both runs are measured together, so that in a comparison a row means the same count for
    // each.
    for (const ChartRun& run : runs_) {
      for (int i = 0; i < columns_; ++i) {
        highest = std::max({highest, run.data->Column(i).maxCount, run.data->Column(i).instances});
      }
    }
    return NiceScale(static_cast<double>(highest), kMostInstanceRows, true);
  }

  // Values on every row, or every other one from the top for many rows.
  static std::string rowLabel(int row, const AxisScale& scale) {
    // Counting from the top keeps the highest value labelled: with 9 rows, rows 9, 7, 5, 3 and 1
    // get a value.
    return scale.count <= 6 || (scale.count - row) % 2 == 0 ? AxisLabel(row * scale.step) : "";
  }

  void instancePanel() {
    const AxisScale scale = instanceScale();
    heading("Instances (█ running, ▓ of them the minimum, ░ room to the maximum)");
    for (int row = scale.count; row >= 1; --row) {
      const double top = row * scale.step;
      const double bottom = top - scale.step;
      const std::string text = rowLabel(row, scale);
      out_ += label(text) + (text.empty() ? "│" : "┤");
      for (int i = 0; i < columns_; ++i) {
        const ChartColumn& column = first().Column(i);
        const double count = static_cast<double>(column.instances);
        // With a step of 1, 3 instances and limits of 2 and 5, rows 1 and 2 lie within the minimum
        // and show ▓, row 3 shows █, and rows 4 and 5 show ░. A count that ends inside a row gets
        // a partial block instead, without regard to the minimum.
        if (count >= top) {
          out_ += top <= static_cast<double>(column.minCount) ? "▓" : "█";
        } else if (const char* cell = barCell(count, bottom, scale.step)) {
          out_ += cell;
        } else {
          out_ += static_cast<double>(column.maxCount) > bottom ? "░" : " ";
        }
      }
      out_ += "\n";
    }
  }

  void comparedInstancePanel() {
    const AxisScale scale = instanceScale();
    heading("Instances: █ both run, ▓ only A runs, ░ only B runs (A " + runs_[0].name + ", B " +
            runs_[1].name + ")");
    for (int row = scale.count; row >= 1; --row) {
      const double bottom = (row - 1) * scale.step;
      const std::string text = rowLabel(row, scale);
      out_ += label(text) + (text.empty() ? "│" : "┤");
      for (int i = 0; i < columns_; ++i) {
        // Any count above the row's bottom fills the whole cell, because the shade is needed to
        // tell the runs apart. With 4 instances in A and 2 in B at a step of 1, rows 1 and 2 show
        // █ and rows 3 and 4 show ▓.
        const bool a = static_cast<double>(runs_[0].data->Column(i).instances) > bottom;
        const bool b = static_cast<double>(runs_[1].data->Column(i).instances) > bottom;
        out_ += a && b ? "█" : a ? "▓" : b ? "░" : " ";
      }
      out_ += "\n";
    }
  }

  void eventRow(const std::string& name, const ChartRun& run) {
    out_ += label(name) + "│";
    for (int i = 0; i < columns_; ++i) {
      const ChartColumn& column = run.data->Column(i);
      // One character has to stand for all actions of the column, so the order of these tests is a
      // ranking: a failure hides everything else, and scaling hides a schedule or limits.
      if (column.failed) {
        out_ += "x";
      } else if (column.scaledOut && column.scaledIn) {
        out_ += "↕";
      } else if (column.scaledOut) {
        out_ += "▲";
      } else if (column.scaledIn) {
        out_ += "▼";
      } else if (column.byLimits) {
        out_ += "◆";
      } else {
        out_ += " ";
      }
    }
    out_ += "\n";
  }

  void rulePanel(const std::string& prefix, const ChartData& data, std::size_t index) {
    const ChartRule& rule = data.Rules()[index];
    double peak = rule.upper;
    for (int i = 0; i < columns_; ++i) {
      const double high = data.RuleHigh(i, index);
      if (!std::isnan(high)) peak = std::max(peak, high);
    }
    const AxisScale scale = NiceScale(peak, kRuleRows);
    const std::string unit = rule.unit == "%" ? " %" : " " + rule.unit;
    heading(prefix + rule.name + " (" + rule.unit + ") per instance, averaged over " +
            std::to_string(rule.statWindowSeconds) + " s; ┈ its thresholds " +
            AxisLabel(rule.lower) + " and " + AxisLabel(rule.upper) + unit);
    // Finds the row whose range holds the value, upper end included: with a step of 25, 80 gives
    // ceil(3.2) = 4 and 50 gives row 2. The clamp puts a threshold of 0 in row 1, as there is no
    // row 0.
    auto rowOf = [&](double value) {
      return std::clamp(static_cast<int>(std::ceil(value / scale.step - 1e-9)), 1, scale.count);
    };
    const int lowerRow = rowOf(rule.lower);
    const int upperRow = rowOf(rule.upper);
    for (int row = scale.count; row >= 1; --row) {
      const double bottom = (row - 1) * scale.step;
      std::string text;
      // Thresholds sharing a row share its label, such as 20/80, if that fits the margin;
      // otherwise the upper one is shown alone.
      if (row == upperRow && row == lowerRow) {
        text = AxisLabel(rule.lower) + "/" + AxisLabel(rule.upper);
        if (text.size() > kMargin - 1) text = AxisLabel(rule.upper);
      } else if (row == upperRow) {
        text = AxisLabel(rule.upper);
      } else if (row == lowerRow) {
        text = AxisLabel(rule.lower);
      } else if (row == scale.count) {
        text = AxisLabel(scale.top);
      }
      const bool threshold = row == upperRow || row == lowerRow;
      out_ += label(text) + (threshold ? "┼" : text.empty() ? "│" : "┤");
      for (int i = 0; i < columns_; ++i) {
        const char* cell = barCell(data.RuleHigh(i, index), bottom, scale.step);
        // A bar covers the threshold line, which shows only where the bar ends below this row.
        out_ += cell != nullptr ? cell : threshold ? "┈" : " ";
      }
      out_ += "\n";
    }
  }

  void timeAxis() {
    const std::vector<AxisTick> ticks = AxisTicks(first(), clock_, 10);
    std::string axis = std::string(kMargin, ' ') + "└";
    // Ticks come in ascending order of column, so one index moving forward finds them all.
    std::size_t next = 0;
    for (int i = 0; i < columns_; ++i) {
      const bool tick = next < ticks.size() && ticks[next].column == i;
      if (tick) ++next;
      axis += tick ? "┬" : "─";
    }
    out_ += axis + "\n";
    // Each label centred under its tick, within the chart's width.
    const std::size_t total = static_cast<std::size_t>(kMargin + 1 + columns_);
    std::string labels(total, ' ');
    std::size_t free = 0;
    for (const AxisTick& tick : ticks) {
      // For column 20, at is 7 + 1 + 20 = 28, and a label of 5 characters starts at 26. It is then
      // moved left if it would pass the right end, and dropped if it would touch the label before
      // it.
      const std::size_t at = static_cast<std::size_t>(kMargin + 1 + tick.column);
      std::size_t start = at >= tick.text.size() / 2 ? at - tick.text.size() / 2 : 0;
      start = std::min(start, total - std::min(total, tick.text.size()));
      if (start < free) continue;
      labels.replace(start, tick.text.size(), tick.text);
      free = start + tick.text.size() + 1;
    }
    while (!labels.empty() && labels.back() == ' ') labels.pop_back();
    out_ += labels + "\n";
  }

  const ChartDescription& chart_;
  std::span<const ChartRun> runs_;
  ZoneClock& clock_;
  std::size_t width_;
  int columns_;
  std::string out_;
};

}  // namespace

// Takes the margin and the axis character off the same minimum width of 40 that Renderer applies;
// the two must stay in step. A width of 80 leaves 72 columns.
int TerminalChartColumns(int width) { return std::max(40, width) - kMargin - 1; }

std::string RenderTerminalChart(const ChartDescription& chart, std::span<const ChartRun> runs,
                                ZoneClock& clock, int width) {
  return Renderer(chart, runs, clock, width).Render();
}

}  // namespace sandbox
