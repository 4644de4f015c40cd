#include "sandbox/engine/workload.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "sandbox/common/bounded_file.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/policy/default_values.h"

namespace sandbox {
namespace {

constexpr std::size_t kLargestFile = 16 << 20;
constexpr double kLargestDemand = 1e9;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Linear between points, flat before the first and after the last.
double interpolate(const std::vector<Workload::Point>& points, double time) {
  if (time <= points.front().time) return points.front().demand;
  if (time >= points.back().time) return points.back().demand;
  auto after = std::upper_bound(points.begin(), points.end(), time,
                                [](double t, const Workload::Point& p) { return t < p.time; });
  auto before = std::prev(after);
  if (after->time == before->time) return after->demand;
  const double share = (time - before->time) / (after->time - before->time);
  return before->demand + share * (after->demand - before->demand);
}

}  // namespace

std::optional<double> ParseOffset(std::string_view text) {
  double unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 's':
        unit = 1;
        break;
      case 'm':
        unit = 60;
        break;
      case 'h':
        unit = 3600;
        break;
      case 'd':
        unit = 86400;
        break;
      default:
        unit = 0;
    }
    if (unit != 0) text.remove_suffix(1);
  }
  std::optional<double> value = parseNumber(text);
  if (!value || *value < 0) return std::nullopt;
  return *value * (unit == 0 ? 1 : unit);
}

MetricKind MetricKindOf(std::string_view metricType) {
  if (metricType == "Memory") return MetricKind::kMemory;
  if (metricType == "JVMHeapUsage") return MetricKind::kJvmHeapUsage;
  if (metricType == "ResponseTime") return MetricKind::kResponseTime;
  return MetricKind::kThroughput;
}

double ObservedValue(MetricKind kind, double demand, int64_t instances) {
  const double load = demand / static_cast<double>(std::max<int64_t>(1, instances));
  switch (kind) {
    case MetricKind::kMemory:
      return std::min(100.0, 20 + 0.6 * load);
    case MetricKind::kJvmHeapUsage:
      return std::min(100.0, 30 + 0.5 * load);
    case MetricKind::kResponseTime:
      return std::min(10000.0, 50 / std::max(0.005, 1 - load / 250));
    case MetricKind::kThroughput:
      break;
  }
  return load;
}

double ObservedValue(std::string_view metricType, double demand, int64_t instances) {
  return ObservedValue(MetricKindOf(metricType), demand, instances);
}

double BuiltInDemand(int64_t localSeconds) {
  const int64_t day = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
  const double hour = static_cast<double>(localSeconds - day * 86400) / 3600;
  // 1970-01-01 was a Thursday: day 3 counted from Monday 0.
  const int64_t weekday = ((day + 3) % 7 + 7) % 7;
  auto between = [&](double from, double to, double a, double b) {
    return a + (b - a) * (hour - from) / (to - from);
  };
  double demand = 0;
  if (hour < 6) {
    demand = 40;
  } else if (hour < 9) {
    demand = between(6, 9, 40, 600);
  } else if (hour < 12) {
    demand = 600;
  } else if (hour < 12.5) {
    demand = between(12, 12.5, 600, 1100);
  } else if (hour < 13) {
    demand = between(12.5, 13, 1100, 600);
  } else if (hour < 17) {
    demand = 600;
  } else if (hour < 20) {
    demand = between(17, 20, 600, 150);
  } else {
    demand = between(20, 24, 150, 40);
  }
  return weekday >= 5 ? demand * 0.3 : demand;
}

Workload Workload::BuiltIn() { return Workload(); }

std::expected<Workload, std::string> Workload::ReadCsv(const std::string& path) {
  std::expected<std::string, FileReadError> text = ReadBoundedFile(path, kLargestFile);
  if (!text) return std::unexpected(text.error().message);
  return ParseCsv(*text, path);
}

std::expected<Workload, std::string> Workload::ParseCsv(std::string_view text,
                                                        const std::string& name) {
  Workload workload;
  workload.builtIn_ = false;
  workload.description_ = name;
  const std::string file = Visible(name, 200);
  int kind = 0;  // 1: offsets, 2: timestamps
  bool sawData = false;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fault = [&](const std::string& reason) {
      return std::unexpected(file + ":" + std::to_string(lineNumber) + ": " + reason);
    };
    if (trim(line).empty() || trim(line).front() == '#') continue;
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
      const std::size_t comma = line.find(',', from);
      fields.push_back(trim(line.substr(from, comma - from)));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    if (!sawData && fields.size() == 3 && fields[0] == "time" && fields[1] == "metric" &&
        fields[2] == "demand") {
      sawData = true;
      continue;
    }
    sawData = true;
    if (fields.size() != 3) {
      return fault("expected 3 fields (time, metric, demand), found " +
                   std::to_string(fields.size()));
    }
    double time = 0;
    if (std::optional<int64_t> stamp = ParseTimestamp(fields[0])) {
      if (kind == 1) return fault("a timestamp in a file of offsets: " + Visible(fields[0]));
      kind = 2;
      time = static_cast<double>(*stamp);
    } else if (std::optional<double> offset = ParseOffset(fields[0])) {
      if (kind == 2) return fault("an offset in a file of timestamps: " + Visible(fields[0]));
      kind = 1;
      time = *offset;
    } else {
      return fault("the time '" + Visible(fields[0]) +
                   "' is neither an offset (90, 15m, 1.5h) nor a timestamp "
                   "(2025-01-15T08:00:00Z)");
    }
    const std::string metric(fields[1]);
    if (metric != "*" && !IsKnownMetricType(metric)) {
      return fault("unknown metric '" + Visible(metric) +
                   "' (Memory, Throughput, ResponseTime, JVMHeapUsage, or * for all)");
    }
    std::optional<double> demand = parseNumber(fields[2]);
    if (!demand || *demand < 0 || *demand > kLargestDemand) {
      return fault("the demand '" + Visible(fields[2]) +
                   "' is not a number of requests per second from 0 to 1e9");
    }
    std::vector<Point>& points = workload.series_[metric];
    if (!points.empty() && time <= points.back().time) {
      return fault("the time '" + Visible(fields[0]) + "' is not after the previous " + metric +
                   " point");
    }
    points.push_back({time, *demand});
  }
  if (workload.series_.empty()) return std::unexpected(file + ": no demand points");
  workload.absolute_ = kind == 2;
  return workload;
}

const std::vector<Workload::Point>* Workload::seriesOf(const std::string& metricType) const {
  auto it = series_.find(metricType);
  if (it == series_.end()) it = series_.find("*");
  return it == series_.end() ? nullptr : &it->second;
}

bool Workload::Covers(const std::string& metricType) const {
  return builtIn_ || seriesOf(metricType) != nullptr;
}

double Workload::Demand(const std::string& metricType, int64_t utcSeconds, int64_t localSeconds,
                        int64_t startSeconds) const {
  if (builtIn_) return BuiltInDemand(localSeconds);
  const std::vector<Point>* points = seriesOf(metricType);
  if (points == nullptr) return 0;
  const double time = static_cast<double>(absolute_ ? utcSeconds : utcSeconds - startSeconds);
  return interpolate(*points, time);
}

Workload::Reader Workload::ReaderOf(const std::string& metricType) const {
  Reader reader;
  reader.builtIn_ = builtIn_;
  reader.absolute_ = absolute_;
  if (!builtIn_) reader.points_ = seriesOf(metricType);
  return reader;
}

double Workload::Reader::At(int64_t utcSeconds, int64_t localSeconds, int64_t startSeconds) {
  if (builtIn_) return BuiltInDemand(localSeconds);
  if (points_ == nullptr) return 0;
  const std::vector<Point>& points = *points_;
  const double time = static_cast<double>(absolute_ ? utcSeconds : utcSeconds - startSeconds);
  if (time <= points.front().time) return points.front().demand;
  if (time >= points.back().time) return points.back().demand;
  // A time before the last one read starts the walk again.
  if (next_ > 0 && points[next_ - 1].time > time) next_ = 0;
  while (points[next_].time <= time) ++next_;  // the last point is after `time`
  const Point& before = points[next_ - 1];
  const Point& after = points[next_];
  const double share = (time - before.time) / (after.time - before.time);
  return before.demand + share * (after.demand - before.demand);
}

}  // namespace sandbox
