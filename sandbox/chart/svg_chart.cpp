/*
 * Draws one run, or two for comparison, as an SVG document built by appending elements to a
 * string. Render works down the page: y_ holds the bottom of what is drawn, and the panels and
 * event rows start from it and move it on, so the order of calls is the order on the page. panel
 * sets top_ and bottom_, which valueY uses to turn values into heights, so a section's curves must
 * follow its own panel call and precede the next one. Across the page, one data column is one
 * pixel wide.
 */
#include "sandbox/chart/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sandbox/common/timestamp.h"

namespace sandbox {
namespace {

constexpr int kWidth = 960;
constexpr int kLeft = 70;
constexpr int kRight = 940;
constexpr int kDemandHeight = 110;
constexpr int kInstancesHeight = 140;
constexpr int kRuleHeight = 90;
constexpr int kPanelGap = 40;  // room for a panel's heading
constexpr int kEventRow = 18;
// Indexed by run, so a chart can hold two runs at most.
const char* const kRunColours[] = {"#006d2c", "#e6550d"};

// printf ignores arguments beyond those its pattern uses, so a pattern for one number can leave b
// at its default.
std::string format(const char* pattern, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// The blank at the end separates points, so that results can simply be joined into a points
// attribute.
std::string point(double x, double y) { return format("%.1f,%.1f ", x, y); }

// The text is escaped here, but `extra` goes in as it is: it must be finished attributes with a
// blank in front.
std::string textElement(double x, double y, const std::string& text, const char* extra = "") {
  return "<text x=\"" + format("%.1f", x) + "\" y=\"" + format("%.1f", y) + "\"" + extra + ">" +
         XmlText(text) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& style) {
  return "<line x1=\"" + format("%.1f", x1) + "\" y1=\"" + format("%.1f", y1) + "\" x2=\"" +
         format("%.1f", x2) + "\" y2=\"" + format("%.1f", y2) + "\" " + style + "/>\n";
}

// Holds references to the description and the clock and a view of the runs, so all of them must
// outlive it. Output gathers in body_, so each object serves a single Render.
class Renderer {
 public:
  Renderer(const ChartDescription& chart, std::span<const ChartRun> runs, ZoneClock& clock)
      : chart_(chart), runs_(runs), clock_(clock) {}

  std::string Render() {
    // The title on two lines, split after its last colon: what and when.
    const std::size_t colon = chart_.title.rfind(": ");
    // Without a colon, substr(0, npos) takes the whole title and the second line is left out.
    body_ += textElement(kLeft, 24, chart_.title.substr(0, colon),
                         " font-size=\"14\" font-weight=\"bold\"");
    if (colon != std::string::npos) {
      body_ += textElement(kLeft, 44, chart_.title.substr(colon + 2), " font-size=\"13\"");
    }
    y_ = 60;
    if (first().Empty()) {
      body_ += textElement(kLeft, 80, "Nothing to show.");
      return document(100);
    }
    // The top of the first panel, 60 + 40 = 100, is worked out now because y_ moves on with every
    // panel, and the vertical lines of the time axis start here.
    const int panelsTop = y_ + kPanelGap;
    demandPanel();
    instancePanel();
    eventRows();
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      for (std::size_t rule = 0; rule < runs_[i].data->Rules().size(); ++rule) {
        rulePanel(runs_.size() == 1 ? "" : i == 0 ? "A " : "B ", *runs_[i].data, rule);
      }
    }
    // Must follow all panels, since it draws down to y_. It leaves y_ unchanged, so the offsets 42
    // and 62 below are what clears its labels at y_ + 22.
    timeAxis(panelsTop);
    body_ += textElement(kLeft, y_ + 42,
                         "time in " + chart_.zoneName +
                             "; marks: green scale out (up) or in (down), purple schedule or "
                             "limits, red failed");
    y_ += 62;
    for (const std::string& text : chart_.summary) {
      // Preserved blanks and a fixed-width font keep the columns of a table in the summary
      // aligned.
      body_ += textElement(kLeft, y_, text, " xml:space=\"preserve\" font-family=\"monospace\"");
      y_ += 18;
    }
    return document(y_);
  }

 private:
  // There must be at least one run. The first also sets the number of columns read from every
  // other run, so all need the same width.
  const ChartData& first() const { return *runs_.front().data; }
  int columns() const { return first().Width(); }
  double x(int column) const { return kLeft + static_cast<double>(column); }

  // Put together last, because the height is known only once everything else is drawn.
  std::string document(int height) const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
           " " + std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    return out + body_ + "</svg>\n";
  }

  // A panel's heading and its value axis with a label at every tick;
  // returns the panel's scale and sets its top and bottom.
  AxisScale panel(const std::string& heading, double highest, int height, bool whole) {
    top_ = y_ + kPanelGap;
    bottom_ = top_ + height;
    body_ += textElement(kLeft, top_ - 10, heading);
    const AxisScale scale = NiceScale(highest, 4, whole);
    // Counting up to and including scale.count labels both the zero line and the top of the scale.
    for (int tick = 0; tick <= scale.count; ++tick) {
      const double y = valueY(tick * scale.step, scale);
      body_ += line(kLeft - 4, y, kRight, y, "stroke=\"#eeeeee\"");
      body_ += textElement(kLeft - 6, y + 4, AxisLabel(tick * scale.step), " text-anchor=\"end\"");
    }
    body_ += line(kLeft, top_, kLeft, bottom_, "stroke=\"#999999\"");
    y_ = bottom_;
    return scale;
  }

  double valueY(double value, const AxisScale& scale) const {
    // In SVG y grows downwards, so the share is taken off the bottom. With top_ at 100, bottom_ at
    // 210 and a scale up to 150, a value of 75 lands at 210 - 0.5 * 110 = 155. A value outside the
    // scale stays on the panel's edge.
    const double share = std::clamp(value / scale.top, 0.0, 1.0);
    return bottom_ - share * (bottom_ - top_);
  }

  // The points of a step line over the columns from `from` up to `to`
  // (down, when `to` is below `from`), at the height yOf(column) gives:
  // points only where the height changes.
  template <class YOf>
  std::string stepLine(int from, int to, YOf yOf) const {
    // For heights 5, 5 and 8 in columns 0 to 2, the points are (70,5), (72,5), (72,8) and the
    // closing (73,8). Going down, a column is entered at its right edge, x(i) + 1, so the way back
    // meets the same corners.
    const int direction = to >= from ? 1 : -1;
    std::string points;
    // NaN equals nothing, so the first column always yields a point, and only one, as there is no
    // earlier height to end.
    double last = std::nan("");
    for (int i = from; i != to; i += direction) {
      const double y = yOf(i);
      const double edge = direction > 0 ? x(i) : x(i) + 1;
      if (y == last) continue;
      if (!std::isnan(last)) points += point(edge, last);
      points += point(edge, y);
      last = y;
    }
    return points + point(direction > 0 ? x(to) : x(to + 1), last);
  }

  void demandPanel() {
    double peak = 0;
    for (int i = 0; i < columns(); ++i) peak = std::max(peak, first().Column(i).demand);
    const AxisScale scale = panel(chart_.demandLabel, peak, kDemandHeight, false);
    // The outline starts and ends on the baseline, so closing the polygon draws its lower edge.
    const std::string area =
        point(kLeft, bottom_) +
        stepLine(0, columns(), [&](int i) { return valueY(first().Column(i).demand, scale); }) +
        point(x(columns()), bottom_);
    body_ += "<polygon fill=\"#9ecae1\" stroke=\"#3182bd\" points=\"" + area + "\"/>\n";
  }

  std::string countLine(const ChartData& data, const AxisScale& scale,
                        int64_t ChartColumn::*field) const {
    return stepLine(0, columns(), [&](int i) {
      return valueY(static_cast<double>(data.Column(i).*field), scale);
    });
  }

  void instancePanel() {
    // Starting at 1 keeps a usable scale for a run without instances. Counts are compared as well
    // as maximums, so a count above its limit still fits the panel.
    int64_t highest = 1;
    for (const ChartRun& run : runs_) {
      for (int i = 0; i < columns(); ++i) {
        highest = std::max({highest, run.data->Column(i).maxCount, run.data->Column(i).instances});
      }
    }
    const bool compared = runs_.size() > 1;
    const AxisScale scale = panel(
        compared ? "Instances: A " + runs_[0].name + " (solid), B " + runs_[1].name + " (dashed)"
                 : "Instances: the count (line) within the band of its limits",
        static_cast<double>(highest), kInstancesHeight, true);
    if (!compared) {
      // The maximum runs left to right and the minimum back right to left, so the two together
      // enclose the band. It is drawn before the count line, which would otherwise be covered.
      const std::string band =
          countLine(first(), scale, &ChartColumn::maxCount) +
          stepLine(columns() - 1, -1, [&](int i) {
            return valueY(static_cast<double>(first().Column(i).minCount), scale);
          });
      body_ += "<polygon fill=\"#e5f5e0\" stroke=\"#a1d99b\" points=\"" + band + "\"/>\n";
    }
    for (std::size_t run = 0; run < runs_.size(); ++run) {
      body_ += "<polyline fill=\"none\" stroke=\"" + std::string(kRunColours[run]) +
               "\" stroke-width=\"2\"" + (run == 1 ? " stroke-dasharray=\"6 3\"" : "") +
               " points=\"" + countLine(*runs_[run].data, scale, &ChartColumn::instances) +
               "\"/>\n";
    }
  }

  void eventRows() {
    y_ += 10;
    for (std::size_t run = 0; run < runs_.size(); ++run) {
      const double rowY = y_ + kEventRow / 2.0;
      if (runs_.size() > 1) {
        body_ += textElement(kLeft - 6, rowY + 4, run == 0 ? "A" : "B", " text-anchor=\"end\"");
      } else {
        body_ += textElement(kLeft - 6, rowY + 4, "events", " text-anchor=\"end\"");
      }
      for (const HistoryRecord& record : runs_[run].records) {
        // Both runs are placed by the first run's columns, so that their rows share one time axis.
        const double markX = x(first().ColumnOf(record.startTime));
        const bool out = record.trigger.thresholdType == "upper";
        // The same test as in ChartData::AddRecord. The kind of action decides the shape and
        // failure only the colour, so a failed scale out is still a triangle pointing up, but red.
        const bool byLimits =
            !record.scheduleType.empty() || record.trigger.triggerType == "PolicyChange";
        const char* colour = record.status == "FAILED" ? "#de2d26"
                             : byLimits                ? "#756bb1"
                                                       : "#31a354";
        const std::string shape =
            byLimits ? point(markX - 4, rowY) + point(markX, rowY - 4) + point(markX + 4, rowY) +
                           point(markX, rowY + 4)
            : out
                ? point(markX - 4, rowY + 4) + point(markX + 4, rowY + 4) + point(markX, rowY - 4)
                : point(markX - 4, rowY - 4) + point(markX + 4, rowY - 4) + point(markX, rowY + 4);
        // The offset is asked for at the action's own time, as it can change within a run when
        // daylight saving starts or ends.
        const std::string what =
            FormatLocal(record.startTime / 1000, clock_.OffsetSeconds(record.startTime / 1000),
                        true) +
            " " + record.status + " " + std::to_string(record.instancesBefore) + " to " +
            std::to_string(record.instancesAfter) + " instances" +
            (byLimits
                 ? " (" +
                       (record.scheduleType.empty() ? std::string("limits") : record.scheduleType) +
                       ")"
                 : " (" + record.trigger.metrics + " " + record.trigger.thresholdType + ")");
        body_ += "<polygon fill=\"" + std::string(colour) + "\" points=\"" + shape + "\"><title>" +
                 XmlText(what) + "</title></polygon>\n";
      }
      y_ += kEventRow;
    }
  }

  void rulePanel(const std::string& prefix, const ChartData& data, std::size_t index) {
    const ChartRule& rule = data.Rules()[index];
    // Starting from the upper threshold keeps its line inside the panel even when the averages
    // stay far below it.
    double peak = rule.upper;
    for (int i = 0; i < columns(); ++i) {
      const double high = data.RuleHigh(i, index);
      if (!std::isnan(high)) peak = std::max(peak, high);
    }
    const std::string unit = rule.unit == "%" ? " %" : " " + rule.unit;
    const AxisScale scale =
        panel(prefix + rule.name + " (" + rule.unit + ") per instance, averaged over " +
                  std::to_string(rule.statWindowSeconds) + " s, against its thresholds",
              peak, kRuleHeight, false);
    // The lowest and highest average of each column as a band, where there
    // is one.
    auto band = [&](int from, int to) {
      body_ +=
          "<polygon fill=\"#dadaeb\" stroke=\"#54278f\" stroke-width=\"1\" points=\"" +
          stepLine(from, to, [&](int i) { return valueY(data.RuleHigh(i, index), scale); }) +
          stepLine(to - 1, from - 1, [&](int i) { return valueY(data.RuleLow(i, index), scale); }) +
          "\"/>\n";
    };
    int start = -1;  // of the columns with an average, up to the current one
    // Runs one past the last column so that a band reaching the right edge is closed too; the
    // range test comes first, so that column is never read. With averages in columns 3 to 5, start
    // becomes 3 and column 6 draws band(3, 6).
    for (int i = 0; i <= columns(); ++i) {
      const bool average = i < columns() && !std::isnan(data.RuleHigh(i, index));
      if (average && start < 0) start = i;
      if (!average && start >= 0) {
        band(start, i);
        start = -1;
      }
    }
    const struct {
      double value;
      const char* name;
      const char* colour;
    } thresholds[] = {{rule.upper, "upper", "#de2d26"}, {rule.lower, "lower", "#3182bd"}};
    // Drawn after the bands, so the dashed lines stay visible on top of them.
    for (const auto& threshold : thresholds) {
      const double y = valueY(threshold.value, scale);
      body_ += line(kLeft, y, kRight, y,
                    "stroke=\"" + std::string(threshold.colour) + "\" stroke-dasharray=\"5 3\"");
      body_ += textElement(
          kRight - 2, y - 3, std::string(threshold.name) + " " + AxisLabel(threshold.value) + unit,
          (" text-anchor=\"end\" fill=\"" + std::string(threshold.colour) + "\"").c_str());
    }
  }

  void timeAxis(int panelsTop) {
    body_ += line(kLeft, y_ + 4, kRight, y_ + 4, "stroke=\"#999999\"");
    // A spacing of 70 pixels keeps the centred labels from running into each other.
    for (const AxisTick& tick : AxisTicks(first(), clock_, 70)) {
      body_ += line(x(tick.column), panelsTop, x(tick.column), y_ + 8, "stroke=\"#dddddd\"");
      body_ += textElement(x(tick.column), y_ + 22, tick.text, " text-anchor=\"middle\"");
    }
  }

  const ChartDescription& chart_;
  std::span<const ChartRun> runs_;
  ZoneClock& clock_;
  std::string body_;
  int y_ = 0;  // the bottom of what is drawn so far
  int top_ = 0;
  int bottom_ = 0;
};

}  // namespace

std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes of UTF-8 sequences are negative and would fail the test for
    // control characters below; as unsigned values they pass unchanged.
    const unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
      case '\n':
        out += ' ';
        break;
      default:
        if (byte >= 0x20 && byte != 0x7f) out += c;
    }
  }
  return out;
}

std::string RenderSvgChart(const ChartDescription& chart, std::span<const ChartRun> runs,
                           ZoneClock& clock) {
  return Renderer(chart, runs, clock).Render();
}

// Data built with this many columns, 940 - 70 = 870, fills the plot exactly, since x() neither
// stretches nor squeezes.
int SvgChartColumns() { return kRight - kLeft; }

}  // namespace sandbox
