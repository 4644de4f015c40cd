#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/types/local_zone.h"

namespace as::plugin::commands {

// An instant named by a time flag of history-show. Microseconds keep every
// year from 0000 to 9999 in range; the service only ever gets whole seconds.
using HistoryInstant = std::chrono::sys_time<std::chrono::microseconds>;

// Reads a time flag's value, already upper-cased, in one of two forms:
//   yyyy-MM-ddTH:mm:ssZ        the time is UTC
//   yyyy-MM-ddTH:mm:ss+hhmm    the time is at that offset from UTC (or -hhmm;
//                              also +hh:mm, as RFC 3339 writes it)
// The hour has one or two digits, every other field exactly its own number
// of digits; a fraction of a second (a point and digits) may follow the
// seconds. Every field must be in range for its date (no 30 February). Any
// other text fails with the translated two-line "Unrecognized date time
// input: ..." message naming `text` and the forms.
sdk::common::Result<HistoryInstant> parseTime(std::string_view text);

// `text` upper-cased letter by letter (Unicode); bytes that are not UTF-8
// become U+FFFD.
std::string upperCase(std::string_view text);

// `milliseconds` since 1970 in the local time zone (TZ and the system's zone
// data) as "Wed, 01 Mar 2017 18:00:00 CST": English day and month names,
// 24-hour clock and the zone's abbreviation, or its offset as sign and four
// digits ("-0300") when the abbreviation is missing or is itself numeric.
// Empty when the instant cannot be shown in local time.
std::string formatRFC1123Time(std::int64_t milliseconds);
// The same appended to `out`, in a zone read once for many instants.
void appendRFC1123Time(std::string& out, const sdk::common::types::LocalZone& zone,
                       std::int64_t milliseconds);

// `milliseconds` since 1970 in the local time zone as "Wed 6:00 PM": English
// day name and the 12-hour clock. Empty when it cannot be shown.
std::string formatScheduleTime(std::int64_t milliseconds);
void appendScheduleTime(std::string& out, const sdk::common::types::LocalZone& zone,
                        std::int64_t milliseconds);

// A span written as hours, minutes and seconds: "0s", "1h0m0s", "1m30s",
// "2.5s"; below a second in ms, µs or ns ("250ms", "1.5µs"); a minus sign in
// front of a negative span.
std::string formatDuration(std::chrono::nanoseconds span);
void appendDuration(std::string& out, std::chrono::nanoseconds span);

// The span from `startMilliseconds` to `endMilliseconds`, or to `now` while
// the action has not ended (`endMilliseconds` 0), written as formatDuration
// does. Exact for any two millisecond counts, also beyond the 292 years a
// count of nanoseconds can hold.
std::string getDuration(std::int64_t startMilliseconds, std::int64_t endMilliseconds,
                        std::chrono::system_clock::time_point now);
void appendDuration(std::string& out, std::int64_t startMilliseconds, std::int64_t endMilliseconds,
                    std::chrono::system_clock::time_point now);
std::string getDuration(std::int64_t startMilliseconds, std::int64_t endMilliseconds);

}  // namespace as::plugin::commands
