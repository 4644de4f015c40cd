#pragma once

#include <cstdint>
#include <string>

namespace date {
class time_zone;
}

namespace sandbox {

// The local time of one time zone, from the system's tzdata. Built from a
// policy's time-zone label: the zone ResolveZoneName finds for it; a label
// it finds none for (the policy checks refuse such labels, so only an old
// data file holds one) falls back to the label's fixed "GMT +hh:mm" offset,
// else to UTC. Not thread-safe: it remembers the last span without a change
// of offset.
class ZoneClock {
 public:
  explicit ZoneClock(const std::string& label);

  // The offset from UTC in seconds at the instant `utcSeconds`.
  int64_t OffsetSeconds(int64_t utcSeconds);
  // Seconds since 1970-01-01 00:00 of the local calendar at `utcSeconds`.
  int64_t LocalSeconds(int64_t utcSeconds) { return utcSeconds + OffsetSeconds(utcSeconds); }

  // Which instant a local time names when the clock shows it twice (the
  // hour repeated when the clocks go back).
  enum class Repeated { kFirst, kSecond };
  // The instant at which the local clock shows `localSeconds`. A local time
  // the clocks skip (the hour lost when they go forward) is the instant of
  // the change, when the clock jumps past it.
  int64_t UtcSeconds(int64_t localSeconds, Repeated repeated);

  // The zone's name, or "UTC+hh:mm" for a fixed offset.
  const std::string& Name() const { return name_; }

 private:
  const date::time_zone* zone_ = nullptr;
  std::string name_;
  int64_t fixedOffset_ = 0;
  // [spanBegin_, spanEnd_) has the offset spanOffset_.
  int64_t spanBegin_ = 1;
  int64_t spanEnd_ = 0;
  int64_t spanOffset_ = 0;
};

}  // namespace sandbox
