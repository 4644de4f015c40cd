#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/engine/metric_model.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {

// What one instance reports for a metric when the application's demand of
// `demand` requests per second is shared evenly over `instances`, under the
// default MetricModel.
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
// A workload file is CSV (RFC 4180: fields may be quoted, with "" for a
// quote; a UTF-8 byte-order mark is skipped), one point a record:
//   time,metric,demand            the application's demand in requests per
//                                 second, 0 to 1e9;
//   time,metric,value,instances   what one instance reported for the metric,
//                                 in the metric's own unit (Memory and
//                                 JVMHeapUsage in %, "45%" or "45";
//                                 ResponseTime in ms, "120ms" or "120";
//                                 Throughput in requests per second per
//                                 instance) while `instances` ran. It becomes
//                                 the demand through the metric model: the
//                                 load per instance at which the model reports
//                                 the value (MetricModel::LoadAt), times
//                                 `instances`. A value at or below the model's
//                                 idle value reads as no demand, one at its
//                                 ceiling as the least demand that reaches it;
//                                 both are counted in Warnings().
// A first record of column names (time, metric, demand, value, instances,
// in any order; metric may be left out for *) says which field is which.
//
// The time is one of, one kind per file:
//   an offset from the start of the simulation: "0", "90" (seconds),
//     "90s", "15m", "1h30m", "1.5h", "2d";
//   an instant: RFC 3339 ("2025-01-15T08:00:00Z", "...+01:00", "...+0100",
//     a fraction of a second, T or a blank between date and time), or
//     seconds since 1970 (a plain number from 1e9 to 1e12, 2001-09-09 and
//     later) or milliseconds since 1970 (a plain number of 1e12 or more);
//     a plain number below 1e9 is an offset in seconds;
//   a local time of the policy's time zone: "2025-01-15 08:00[:ss]" (or with
//     T), read against the local clock at each step.
// Times do not decrease per metric; two points at one time make a step
// change there. The metric is one of the known metric types, or * for every
// metric without points of its own. Between points the demand is
// interpolated linearly; before the first and after the last point it stays
// at their values. Blank lines and lines starting with # are skipped.
class Workload {
 public:
  static Workload BuiltIn();
  // Reads a workload file; the error is "FILE:LINE: reason" (or "FILE:
  // reason" for the whole file). `model` turns observed values into demand.
  static std::expected<Workload, std::string> ReadCsv(const std::string& path,
                                                      const MetricModel& model = MetricModel());
  // Parses workload text; `name` stands for the file in errors.
  static std::expected<Workload, std::string> ParseCsv(std::string_view text,
                                                       const std::string& name,
                                                       const MetricModel& model = MetricModel());

  // What the file holds that is worth a warning but not an error, one
  // sentence each, naming the file.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // Sentences about how the points of `metricTypes` cover a simulation
  // from `startMillis` to `endMillis`: the part before the first point or
  // after the last, held flat, and the points outside, unused. Times are
  // shown in the local time of `clock`. None for the built-in workload.
  std::vector<std::string> CoverageWarnings(const std::vector<std::string>& metricTypes,
                                            int64_t startMillis, int64_t endMillis,
                                            ZoneClock& clock) const;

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
    double time;  // seconds: an offset, or since 1970 of UTC or of the local calendar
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
    // Whether `other` reads the same demand at every time.
    bool SameSource(const Reader& other) const {
      return builtIn_ == other.builtIn_ && points_ == other.points_;
    }

   private:
    friend class Workload;
    bool builtIn_ = false;
    bool absolute_ = false;
    bool local_ = false;
    const std::vector<Point>* points_ = nullptr;
    std::size_t next_ = 0;  // the first point after the last time read
  };
  Reader ReaderOf(const std::string& metricType) const;
  // "built-in working day" or the file's name.
  const std::string& Description() const { return description_; }

 private:
  const std::vector<Point>* seriesOf(const std::string& metricType) const;

  bool builtIn_ = true;
  bool absolute_ = false;  // times are instants
  bool local_ = false;     // times are local times of the policy's zone
  std::string description_ = "built-in working day";
  std::map<std::string, std::vector<Point>> series_;  // metric (or "*") -> points
  std::vector<std::string> warnings_;
};

// An offset of time as workload files write it: "90" (seconds, below 1e9),
// "90s", "15m", "1h30m", "1.5h", "2d", not negative: seconds, or none.
std::optional<double> ParseOffset(std::string_view text);

// The built-in working-day demand at a local time (seconds since
// 1970-01-01 00:00 of the local calendar).
double BuiltInDemand(int64_t localSeconds);

}  // namespace sandbox
