/*
 * Converts between UTC seconds and the local clock of one zone, through tzdata or with a fixed
 * offset. The constructor chooses once, and a null zone_ afterwards marks the fixed case for both
 * directions. OffsetSeconds keeps the last tzdata span in members, while UtcSeconds asks the zone
 * again on each call and leaves that span alone.
 */
#include "sandbox/engine/zone_clock.h"

#include <date/tz.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "sandbox/policy/policy_validation.h"
#include "sandbox/policy/zone_names.h"

namespace sandbox {
namespace {

// "GMT +05:30" inside a label, in seconds; 0 when it holds none.
int64_t labelOffsetSeconds(const std::string& label) {
  const std::size_t at = label.find("GMT ");
  // Four characters of "GMT " and six of "+05:30" must fit, so that offset[0] below exists.
  if (at == std::string::npos || label.size() < at + 10) return 0;
  const std::string offset = label.substr(at + 4, 6);
  if (offset[0] != '+' && offset[0] != '-') return 0;
  std::optional<int> minutes = ParseTimeOfDay(offset.substr(1));
  if (!minutes) return 0;
  return (offset[0] == '-' ? -*minutes : *minutes) * int64_t{60};
}

}  // namespace

ZoneClock::ZoneClock(const std::string& label) {
  if (std::optional<std::string> name = ResolveZoneName(label)) {
    name_ = *name;
    zone_ = date::locate_zone(name_);
  } else {
    // Not in tzdata (or no tzdata at all): the label's own offset.
    fixedOffset_ = labelOffsetSeconds(label);
    const int64_t minutes = fixedOffset_ / 60;
    char text[16];
    // The sign is printed apart from the digits, because -210 / 60 and -210 % 60 would both carry
    // a minus; this gives "UTC-03:30".
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+',
                  static_cast<int>(std::abs(minutes) / 60),
                  static_cast<int>(std::abs(minutes) % 60));
    name_ = text;
  }
}

int64_t ZoneClock::OffsetSeconds(int64_t utcSeconds) {
  if (zone_ == nullptr) return fixedOffset_;
  // The initial span, from 1 to 0, contains no instant, so the first call looks the offset up.
  if (utcSeconds < spanBegin_ || utcSeconds >= spanEnd_) {
    const date::sys_info info =
        zone_->get_info(std::chrono::sys_seconds{std::chrono::seconds{utcSeconds}});
    spanBegin_ = info.begin.time_since_epoch().count();
    spanEnd_ = info.end.time_since_epoch().count();
    spanOffset_ = info.offset.count();
  }
  return spanOffset_;
}

int64_t ZoneClock::UtcSeconds(int64_t localSeconds, Repeated repeated) {
  if (zone_ == nullptr) return localSeconds - fixedOffset_;
  const date::local_info info =
      zone_->get_info(date::local_seconds{std::chrono::seconds{localSeconds}});
  switch (info.result) {
    case date::local_info::unique:
      return localSeconds - info.first.offset.count();
    case date::local_info::ambiguous:
      // With offsets 7200 and then 3600, kFirst gives the instant one hour earlier.
      return localSeconds -
             (repeated == Repeated::kFirst ? info.first.offset : info.second.offset).count();
    default:  // nonexistent: skipped when the clocks went forward
      return info.first.end.time_since_epoch().count();
  }
}

}  // namespace sandbox
