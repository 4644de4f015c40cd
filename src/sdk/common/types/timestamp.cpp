/*
 * Converts between RFC 3339 text and a UTC instant kept with its nanoseconds and zone offset.
 * Parse reads the fixed date and time columns, then moves a position over the optional fraction
 * and the zone, and subtracts the offset; Format adds it back, so the text shows the original
 * local time. The JSON reader passes strings to Parse and reports its errors to the decoder.
 */
#include "sdk/common/types/timestamp.h"

#include <cstdio>
#include <cstdlib>

namespace sdk::common::types {
namespace {

// Reads exactly `width` decimal digits at `position`.
bool digits(std::string_view text, std::size_t position, std::size_t width, int& value) {
  if (position + width > text.size()) return false;
  value = 0;
  for (std::size_t i = position; i < position + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

Error malformed(std::string_view text) {
  return Error("cannot parse \"" + std::string(text) + "\" as an RFC 3339 time",
               ErrorKind::kDecode);
}

}  // namespace

Result<Timestamp> Timestamp::Parse(std::string_view text) {
  using namespace std::chrono;
  int yearValue, monthValue, dayValue, hours, minutes, seconds;
  // The shortest form, ending in "Z", has 20 characters; once that length is known, the separator
  // columns can be indexed directly.
  if (!digits(text, 0, 4, yearValue) || text.size() < 20 || text[4] != '-' ||
      !digits(text, 5, 2, monthValue) || text[7] != '-' || !digits(text, 8, 2, dayValue) ||
      text[10] != 'T' || !digits(text, 11, 2, hours) || text[13] != ':' ||
      !digits(text, 14, 2, minutes) || text[16] != ':' || !digits(text, 17, 2, seconds)) {
    return std::unexpected(malformed(text));
  }
  year_month_day date{year(yearValue), month(static_cast<unsigned>(monthValue)),
                      day(static_cast<unsigned>(dayValue))};
  // date.ok() knows month lengths and leap years, so 2023-02-29 fails. A leap second written as 60
  // fails too.
  if (!date.ok() || hours > 23 || minutes > 59 || seconds > 59) {
    return std::unexpected(malformed(text));
  }
  std::size_t position = 19;
  std::int32_t nanoseconds = 0;
  if (position < text.size() && text[position] == '.') {
    std::size_t start = ++position;
    int scale = 100000000;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
      // ".25" adds 2 * 100000000 and 5 * 10000000, which is 250000000. After nine digits `scale`
      // is 0, so a longer fraction cannot overflow before the length check refuses it.
      nanoseconds += (text[position] - '0') * scale;
      scale /= 10;
      ++position;
    }
    if (position == start || position - start > 9) return std::unexpected(malformed(text));
  }
  std::int32_t offset = 0;
  if (position < text.size() && text[position] == 'Z') {
    ++position;
  } else if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    int offsetHours, offsetMinutes;
    // digits checks its own range, but the colon is read directly and needs the size check before
    // it.
    if (!digits(text, position + 1, 2, offsetHours) || position + 3 >= text.size() ||
        text[position + 3] != ':' || !digits(text, position + 4, 2, offsetMinutes) ||
        offsetHours > 23 || offsetMinutes > 59) {
      return std::unexpected(malformed(text));
    }
    offset = (offsetHours * 3600 + offsetMinutes * 60) * (text[position] == '-' ? -1 : 1);
    position += 6;
  } else {
    return std::unexpected(malformed(text));
  }
  if (position != text.size()) return std::unexpected(malformed(text));
  sys_seconds local = sys_days(date) + std::chrono::hours(hours) + std::chrono::minutes(minutes) +
                      std::chrono::seconds(seconds);
  // "12:00:00+02:00" has offset 7200 and is stored as 10:00:00 UTC.
  return Timestamp(local - std::chrono::seconds(offset), nanoseconds, offset);
}

std::string Timestamp::Format() const {
  using namespace std::chrono;
  sys_seconds local = utc_ + std::chrono::seconds(offsetSeconds_);
  // floor rounds down before 1970 too: second -1 falls on 1969-12-31 at 23:59:59, not at a
  // negative time of day.
  sys_days days = floor<std::chrono::days>(local);
  year_month_day date(days);
  hh_mm_ss<std::chrono::seconds> time(local - days);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  std::string text = buffer;
  if (nanoseconds_ != 0) {
    // Leading zeros keep the place value: 5000000 gives ".005000000", then ".005". A nonzero digit
    // remains, so the trimming stops before the point.
    std::snprintf(buffer, sizeof buffer, ".%09d", nanoseconds_);
    std::string fraction = buffer;
    while (fraction.back() == '0') fraction.pop_back();
    text += fraction;
  }
  if (offsetSeconds_ == 0) {
    text += 'Z';
  } else {
    // The sign is written separately, so the division works on the absolute value: -19800 gives
    // 330 minutes, "-05:30".
    int minutesTotal = std::abs(offsetSeconds_) / 60;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", offsetSeconds_ < 0 ? '-' : '+',
                  minutesTotal / 60, minutesTotal % 60);
    text += buffer;
  }
  return text;
}

}  // namespace sdk::common::types

namespace sdk::common::json {

void JsonRead<types::Timestamp>::Read(Decoder& decoder, const Value& value, types::Timestamp& out) {
  // null leaves `out` as it was, and so do the failures below.
  if (value.IsNull()) return;
  if (value.kind() != Value::Kind::kString) {
    decoder.Mismatch(value, TypeName());
    return;
  }
  Result<types::Timestamp> parsed = types::Timestamp::Parse(value.AsString());
  if (!parsed) {
    decoder.Fail("json: " + parsed.error().Message());
    return;
  }
  out = *parsed;
}

}  // namespace sdk::common::json
