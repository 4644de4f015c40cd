#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// The metrics the sandbox models.
enum class MetricKind { kThroughput, kMemory, kJvmHeapUsage, kResponseTime };

// The kind of `metricType`; other names read as Throughput.
MetricKind MetricKindOf(std::string_view metricType);

// What one instance reports for a metric of `kind` when the application's
// demand of `demand` requests per second is shared evenly over `instances`.
// With the load per instance L = demand / instances:
//   Throughput    L requests per second;
//   Memory        20 % at rest plus 0.6 % per request per second, at most 100 %;
//   JVMHeapUsage  30 % at rest plus 0.5 % per request per second, at most 100 %;
//   ResponseTime  50 ms / (1 - L / 250): a queue that grows without bound as
//                 an instance nears 250 requests per second, at most 10000 ms.
double ObservedValue(MetricKind kind, double demand, int64_t instances);
double ObservedValue(std::string_view metricType, double demand, int64_t instances);

// The demand an application sees over time, in requests per second, per
// metric.
//
// The built-in workload is one working-day curve, in the local time of the
// policy's time zone, for every metric: 40 at night until 06:00, a morning
// ramp to 600 at 09:00, a lunchtime spike to 1100 at 12:30 (back to 600 by
// 13:00), 600 until 17:00, down to 150 at 20:00 and to 40 at midnight;
// Saturdays and Sundays see 30 % of it.
//
// A workload file is CSV, one point a line: time, metric, demand. The time
// is an offset from the start of the simulation (seconds, or a number with
// the unit s, m, h or d: "90", "15m", "1.5h") or a timestamp
// (2025-01-15T08:00:00Z or 2025-01-15T08:00:00+0100), one kind per file,
// increasing per metric. The metric is one of the known metric types, or *
// for every metric without points of its own. The demand is a number of
// requests per second from 0 to 1e9. Between points the demand is
// interpolated linearly; before the first and after the last point it stays
// at their values. Blank lines, lines starting with # and a first line
// "time,metric,demand" are skipped.
class Workload {
 public:
  static Workload BuiltIn();
  // Reads a workload file; the error is "FILE:LINE: reason" (or "FILE:
  // reason" for the whole file).
  static std::expected<Workload, std::string> ReadCsv(const std::string& path);
  // Parses workload text; `name` stands for the file in errors.
  static std::expected<Workload, std::string> ParseCsv(std::string_view text,
                                                       const std::string& name);

  // Whether there is a demand for `metricType`. A rule whose metric the
  // workload does not cover is never observed, so it never acts: a metric
  // that nothing reports gives no verdict, in the simulator and in the
  // serving sandbox alike.
  bool Covers(const std::string& metricType) const;
  // The demand for `metricType` at `utcSeconds`, in a simulation that
  // started at `startSeconds`; `localSeconds` is the local time of the
  // policy's zone at that instant (for the built-in curve).
  double Demand(const std::string& metricType, int64_t utcSeconds, int64_t localSeconds,
                int64_t startSeconds) const;
  bool IsBuiltIn() const { return builtIn_; }

  struct Point {
    double time;  // seconds: an offset, or since 1970 for timestamps
    double demand;
  };
  // Demand's answer for one metric, looked up once and read at times that
  // never go back, for the engine's steps: no lookup by name and no search
  // of the points at each step.
  class Reader {
   public:
    Reader() = default;
    // Whether the workload has a demand for the metric.
    bool Covered() const { return builtIn_ || points_ != nullptr; }
    // As Demand, at times that never decrease from one call to the next.
    double At(int64_t utcSeconds, int64_t localSeconds, int64_t startSeconds);

   private:
    friend class Workload;
    bool builtIn_ = false;
    bool absolute_ = false;
    const std::vector<Point>* points_ = nullptr;
    std::size_t next_ = 0;  // the first point after the last time read
  };
  Reader ReaderOf(const std::string& metricType) const;

  // "built-in working day" or the file's name.
  const std::string& Description() const { return description_; }

 private:
  const std::vector<Point>* seriesOf(const std::string& metricType) const;

  bool builtIn_ = true;
  bool absolute_ = false;
  std::string description_ = "built-in working day";
  std::map<std::string, std::vector<Point>> series_;  // metric (or "*") -> points
};

// An offset of time as workload files write it: "90" (seconds), "90s",
// "15m", "1.5h", "2d", not negative: seconds, or none.
std::optional<double> ParseOffset(std::string_view text);

// The built-in working-day demand at a local time (seconds since
// 1970-01-01 00:00 of the local calendar).
double BuiltInDemand(int64_t localSeconds);

}  // namespace sandbox
