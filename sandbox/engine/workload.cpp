/*
 * Tells what demand a metric sees at a given time, either from the built-in daily curve or by
 * interpolating stored points. Demand looks the series up by name and searches it at each call;
 * ReaderOf does the lookup once and hands out a Reader that walks forward through the same points.
 * Both choose the time axis alike: local seconds, UTC seconds, or seconds since the start. A
 * Reader points into the Workload's map, so the Workload has to outlive it.
 */
#include "sandbox/engine/workload.h"

#include <algorithm>
#include <iterator>

namespace sandbox {
namespace {

// Linear between points, flat before the first and after the last.
double interpolate(const std::vector<Workload::Point>& points, double time) {
  if (time < points.front().time) return points.front().demand;
  if (time >= points.back().time) return points.back().demand;
  // Finds the first point strictly after `time`; the returns above ensure that it exists and has
  // one before it. With points at 0, 10, 10 and 20, time 10 falls between the second 10 and 20
  // with a share of 0, so the later value of a step counts.
  auto after = std::upper_bound(points.begin(), points.end(), time,
                                [](double t, const Workload::Point& p) { return t < p.time; });
  auto before = std::prev(after);
  if (after->time == before->time) return after->demand;
  const double share = (time - before->time) / (after->time - before->time);
  return before->demand + share * (after->demand - before->demand);
}

// The working-day curve at a local second.
double curveAt(int64_t localSeconds) {
  // Rounds down, also before 1970: -1 gives (-1 - 86399) / 86400 = -1, the day before. Plain
  // division would give day 0 and a negative hour.
  const int64_t day = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
  const double hour = static_cast<double>(localSeconds - day * 86400) / 3600;
  // 1970-01-01 was a Thursday: day 3 counted from Monday 0.
  const int64_t weekday = ((day + 3) % 7 + 7) % 7;
  // A straight ramp: between(6, 9, 40, 600) at 07:30 gives 40 + 560 * 1.5 / 3 = 320.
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
  // Days 5 and 6 are Saturday and Sunday: 600 at 10:00 becomes 180.
  return weekday >= 5 ? demand * 0.3 : demand;
}

}  // namespace

double ObservedValue(MetricKind kind, double demand, int64_t instances) {
  return MetricModel().Observe(kind, demand, instances);
}

double ObservedValue(std::string_view metricType, double demand, int64_t instances) {
  return ObservedValue(MetricKindOf(metricType), demand, instances);
}

double BuiltInDemand(int64_t localSeconds) {
  // Every rule of a step asks for the same second: the last answer is kept.
  thread_local int64_t lastSecond = INT64_MIN;
  // The kept answer is per thread, so threads share no state and need no lock.
  thread_local double lastDemand = 0;
  if (localSeconds != lastSecond) {
    lastSecond = localSeconds;
    lastDemand = curveAt(localSeconds);
  }
  return lastDemand;
}

Workload Workload::BuiltIn() { return Workload(); }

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
  const double time = static_cast<double>(local_      ? localSeconds
                                          : absolute_ ? utcSeconds
                                                      : utcSeconds - startSeconds);
  return interpolate(*points, time);
}

Workload::Reader Workload::ReaderOf(const std::string& metricType) const {
  Reader reader;
  reader.builtIn_ = builtIn_;
  reader.absolute_ = absolute_;
  reader.local_ = local_;
  if (!builtIn_) reader.points_ = seriesOf(metricType);
  return reader;
}

double Workload::Reader::At(int64_t utcSeconds, int64_t localSeconds, int64_t startSeconds) {
  if (builtIn_) return BuiltInDemand(localSeconds);
  if (points_ == nullptr) return 0;
  const std::vector<Point>& points = *points_;
  const double time = static_cast<double>(local_      ? localSeconds
                                          : absolute_ ? utcSeconds
                                                      : utcSeconds - startSeconds);
  if (time < points.front().time) return points.front().demand;
  if (time >= points.back().time) return points.back().demand;
  // A time before the last one read (a local clock set back) starts the
  // walk again.
  if (next_ > 0 && points[next_ - 1].time > time) next_ = 0;
  while (points[next_].time <= time) ++next_;  // the last point is after `time`
  // The walk has passed the first point, so next_ is at least 1. Points at one time are passed
  // together, so `after` is strictly later than `before` and the division below is never by zero.
  const Point& before = points[next_ - 1];
  const Point& after = points[next_];
  const double share = (time - before.time) / (after.time - before.time);
  return before.demand + share * (after.demand - before.demand);
}

}  // namespace sandbox
