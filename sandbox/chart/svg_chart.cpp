#include "sandbox/chart/svg_chart.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "sandbox/common/timestamp.h"

namespace sandbox {
namespace {

constexpr int kWidth = 960;
constexpr int kLeft = 70;
constexpr int kRight = 940;
constexpr int kDemandTop = 80;
constexpr int kDemandBottom = 190;
constexpr int kInstancesTop = 225;
constexpr int kInstancesBottom = 365;
constexpr int kEventsY = 382;

std::string format(const char* pattern, double a, double b) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

std::string point(double x, double y) { return format("%.1f,%.1f ", x, y); }

std::string textElement(double x, double y, const std::string& text, const char* extra = "") {
  return "<text x=\"" + format("%.1f", x, 0) + "\" y=\"" + format("%.1f", y, 0) + "\"" + extra +
         ">" + XmlText(text) + "</text>\n";
}

}  // namespace

std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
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

std::string RenderSvgChart(const Simulation& simulation, const ChartDescription& chart,
                           ZoneClock& clock) {
  const int columns = kRight - kLeft;
  const std::vector<ChartColumn> data = ChartColumns(simulation, columns);
  const std::vector<std::string> summary = SummaryLines(simulation.summary, clock);
  const int height = kEventsY + 60 + 18 * static_cast<int>(summary.size());
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
         " " + std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // The title on two lines, split after its last colon: what and when.
  const std::size_t colon = chart.title.rfind(": ");
  out += textElement(kLeft, 24, chart.title.substr(0, colon),
                     " font-size=\"14\" font-weight=\"bold\"");
  if (colon != std::string::npos) {
    out += textElement(kLeft, 44, chart.title.substr(colon + 2), " font-size=\"13\"");
  }
  if (data.empty()) return out + textElement(kLeft, 60, "Nothing to show.") + "</svg>\n";

  double peak = 1;
  int64_t highest = 1;
  for (const ChartColumn& column : data) {
    peak = std::max(peak, column.demand);
    highest = std::max({highest, column.maxCount, column.instances});
  }
  auto x = [&](std::size_t index) { return kLeft + static_cast<double>(index); };
  auto demandY = [&](double demand) {
    return kDemandBottom - demand / peak * (kDemandBottom - kDemandTop);
  };
  auto countY = [&](int64_t count) {
    return kInstancesBottom - static_cast<double>(count) / static_cast<double>(highest) *
                                  (kInstancesBottom - kInstancesTop);
  };

  out += textElement(kLeft, kDemandTop - 8, chart.demandLabel);
  out += textElement(kLeft - 6, kDemandTop + 4, format("%.0f", peak, 0), " text-anchor=\"end\"");
  out += textElement(kLeft - 6, kDemandBottom + 4, "0", " text-anchor=\"end\"");
  std::string area = point(kLeft, kDemandBottom);
  for (std::size_t i = 0; i < data.size(); ++i) {
    area += point(x(i), demandY(data[i].demand)) + point(x(i) + 1, demandY(data[i].demand));
  }
  area += point(kRight, kDemandBottom);
  out += "<polygon fill=\"#9ecae1\" stroke=\"#3182bd\" points=\"" + area + "\"/>\n";

  out += textElement(kLeft, kInstancesTop - 8,
                     "Instances: the count (line) within the band of its limits");
  out += textElement(kLeft - 6, kInstancesTop + 4, std::to_string(highest), " text-anchor=\"end\"");
  out += textElement(kLeft - 6, kInstancesBottom + 4, "0", " text-anchor=\"end\"");
  std::string band;
  for (std::size_t i = 0; i < data.size(); ++i) {
    band += point(x(i), countY(data[i].maxCount)) + point(x(i) + 1, countY(data[i].maxCount));
  }
  for (std::size_t i = data.size(); i-- > 0;) {
    band += point(x(i) + 1, countY(data[i].minCount)) + point(x(i), countY(data[i].minCount));
  }
  out += "<polygon fill=\"#e5f5e0\" stroke=\"#a1d99b\" points=\"" + band + "\"/>\n";
  std::string line;
  for (std::size_t i = 0; i < data.size(); ++i) {
    line += point(x(i), countY(data[i].instances)) + point(x(i) + 1, countY(data[i].instances));
  }
  out +=
      "<polyline fill=\"none\" stroke=\"#006d2c\" stroke-width=\"2\" points=\"" + line + "\"/>\n";

  for (const HistoryRecord& record : simulation.records) {
    const auto at = std::lower_bound(
        data.begin(), data.end(), record.startTime,
        [](const ChartColumn& column, int64_t time) { return column.startMillis <= time; });
    const double markX = x(
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, std::distance(data.begin(), at) - 1)));
    const bool out_ = record.trigger.thresholdType == "upper";
    const bool byLimits =
        !record.scheduleType.empty() || record.trigger.triggerType == "PolicyChange";
    const char* colour = record.status == "FAILED" ? "#de2d26" : byLimits ? "#756bb1" : "#31a354";
    const std::string shape = byLimits ? point(markX - 4, kEventsY) + point(markX, kEventsY - 4) +
                                             point(markX + 4, kEventsY) + point(markX, kEventsY + 4)
                              : out_
                                  ? point(markX - 4, kEventsY + 4) +
                                        point(markX + 4, kEventsY + 4) + point(markX, kEventsY - 4)
                                  : point(markX - 4, kEventsY - 4) +
                                        point(markX + 4, kEventsY - 4) + point(markX, kEventsY + 4);
    const std::string what =
        FormatLocal(record.startTime / 1000, clock.OffsetSeconds(record.startTime / 1000), true) +
        " " + record.status + " " + std::to_string(record.instancesBefore) + " to " +
        std::to_string(record.instancesAfter) + " instances" +
        (byLimits
             ? " (" + (record.scheduleType.empty() ? std::string("limits") : record.scheduleType) +
                   ")"
             : " (" + record.trigger.metrics + " " + record.trigger.thresholdType + ")");
    out += "<polygon fill=\"" + std::string(colour) + "\" points=\"" + shape + "\"><title>" +
           XmlText(what) + "</title></polygon>\n";
  }

  for (const AxisTick& tick : AxisTicks(data, clock, 70)) {
    const std::string tickX = format("%.1f", x(tick.column), 0);
    out += "<line x1=\"" + tickX + "\" x2=\"" + tickX + "\" y1=\"" + std::to_string(kDemandTop) +
           "\" y2=\"" + std::to_string(kEventsY + 8) + "\" stroke=\"#dddddd\"/>\n";
    out += textElement(x(tick.column), kEventsY + 24, tick.text, " text-anchor=\"middle\"");
  }
  out += textElement(kLeft, kEventsY + 42,
                     "time in " + chart.zoneName +
                         "; marks: green scale out (up) or in (down), purple schedule or "
                         "limits, red failed");
  int y = kEventsY + 62;
  for (const std::string& text : summary) {
    out += textElement(kLeft, y, text);
    y += 18;
  }
  return out + "</svg>\n";
}

}  // namespace sandbox
