/*
 * Converts between timestamp text and seconds since 1970 with the calendar of std::chrono, without
 * consulting the process's time zone. Parsing checks the fixed positions first, then the ranges,
 * then the zone suffix, whose offset it subtracts; formatting adds an offset that the caller
 * supplies.
 */
#include "sandbox/common/timestamp.h"

#include <chrono>
#include <cstdio>

namespace sandbox {
namespace {

bool digits(std::string_view text, std::size_t at, std::size_t count, int* value) {
  if (at + count > text.size()) return false;
  *value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<int64_t> ParseTimestamp(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The size test must come first, since it keeps the indexing below in range: 19 characters of
  // date and time and at least one of zone.
  if (text.size() < 20 || !digits(text, 0, 4, &year) || text[4] != '-' ||
      !digits(text, 5, 2, &month) || text[7] != '-' || !digits(text, 8, 2, &day) ||
      (text[10] != 'T' && text[10] != 't') || !digits(text, 11, 2, &hour) || text[13] != ':' ||
      !digits(text, 14, 2, &minute) || text[16] != ':' || !digits(text, 17, 2, &second)) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses dates the calendar lacks, such as 30 February; a leap second written as :60 is
  // refused too.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  int64_t offset = 0;
  const std::string_view zone = text.substr(19);
  if (zone == "Z" || zone == "z") {
    offset = 0;
  } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
    int hours = 0, minutes = 0;
    if (!digits(zone, 1, 2, &hours) || !digits(zone, 3, 2, &minutes) || minutes > 59) {
      return std::nullopt;
    }
    // "+0100" gives 3600, so 08:00 there becomes 07:00 UTC.
    offset = (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  } else {
    return std::nullopt;
  }
  const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

std::string FormatLocal(int64_t utcSeconds, int64_t offsetSeconds, bool withSeconds) {
  const int64_t local = utcSeconds + offsetSeconds;
  // Rounds down, also before 1970: local -1 gives day -1 and inDay 86399, which is 23:59:59 on
  // 1969-12-31. Plain division would give day 0 and a negative time.
  const int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  const int64_t inDay = local - days * 86400;
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(inDay / 3600), static_cast<int>(inDay % 3600 / 60));
  std::string out = text;
  if (withSeconds) {
    std::snprintf(text, sizeof text, ":%02d", static_cast<int>(inDay % 60));
    out += text;
  }
  return out;
}

}  // namespace sandbox
