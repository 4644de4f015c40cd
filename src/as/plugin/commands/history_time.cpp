#include "as/plugin/commands/history_time.h"

#include <utf8proc.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "as/plugin/i18n/i18n.h"

namespace as::plugin::commands {

namespace {

using sdk::common::Error;
using sdk::common::Result;

constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the fixed fields of a time flag from left to right.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Exactly `count` digits.
  std::optional<int> Digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!isDigit(position_)) return std::nullopt;
      value = value * 10 + (text_[position_++] - '0');
    }
    return value;
  }

  // One digit, or two when a second one follows.
  std::optional<int> OneOrTwoDigits() { return isDigit(position_ + 1) ? Digits(2) : Digits(1); }

  bool Char(char expected) {
    if (position_ >= text_.size() || text_[position_] != expected) return false;
    ++position_;
    return true;
  }

  // A point and one or more digits, as microseconds (further digits are
  // dropped); zero when no fraction follows.
  std::chrono::microseconds Fraction() {
    if (position_ + 1 >= text_.size() || text_[position_] != '.' || !isDigit(position_ + 1)) {
      return std::chrono::microseconds(0);
    }
    ++position_;
    std::int64_t micros = 0;
    int used = 0;
    for (; isDigit(position_); ++position_) {
      if (used < 6) {
        micros = micros * 10 + (text_[position_] - '0');
        ++used;
      }
    }
    for (; used < 6; ++used) micros *= 10;
    return std::chrono::microseconds(micros);
  }

  bool AtEnd() const { return position_ == text_.size(); }

 private:
  bool isDigit(std::size_t at) const {
    return at < text_.size() && text_[at] >= '0' && text_[at] <= '9';
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// Date and time of day up to the seconds and their fraction; nothing when a
// field is missing, malformed or out of range.
std::optional<HistoryInstant> readLocalTime(Scanner& scanner) {
  const auto year = scanner.Digits(4);
  if (!year || !scanner.Char('-')) return std::nullopt;
  const auto month = scanner.Digits(2);
  if (!month || !scanner.Char('-')) return std::nullopt;
  const auto day = scanner.Digits(2);
  if (!day || !scanner.Char('T')) return std::nullopt;
  const auto hour = scanner.OneOrTwoDigits();
  if (!hour || !scanner.Char(':')) return std::nullopt;
  const auto minute = scanner.Digits(2);
  if (!minute || !scanner.Char(':')) return std::nullopt;
  const auto second = scanner.Digits(2);
  if (!second) return std::nullopt;

  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return HistoryInstant(std::chrono::sys_days(date)) + std::chrono::hours(*hour) +
         std::chrono::minutes(*minute) + std::chrono::seconds(*second) + scanner.Fraction();
}

// The first form: the time is UTC.
std::optional<HistoryInstant> parseUTC(std::string_view text) {
  Scanner scanner(text);
  const auto local = readLocalTime(scanner);
  if (!local || !scanner.Char('Z') || !scanner.AtEnd()) return std::nullopt;
  return local;
}

// The second form: a sign, two hour digits and two minute digits of the
// offset from UTC.
std::optional<HistoryInstant> parseWithOffset(std::string_view text) {
  Scanner scanner(text);
  const auto local = readLocalTime(scanner);
  if (!local) return std::nullopt;
  int sign = 1;
  if (scanner.Char('-')) {
    sign = -1;
  } else if (!scanner.Char('+')) {
    return std::nullopt;
  }
  const auto hours = scanner.Digits(2);
  const auto minutes = hours ? scanner.Digits(2) : std::nullopt;
  if (!minutes || !scanner.AtEnd()) return std::nullopt;
  return *local - sign * (std::chrono::hours(*hours) + std::chrono::minutes(*minutes));
}

// The local calendar fields of `milliseconds`, or nothing when the C library
// cannot express them.
std::optional<std::tm> localTime(std::int64_t milliseconds) {
  // Read TZ again each time: localtime_r alone may keep an older setting.
  tzset();
  const std::time_t seconds =
      static_cast<std::time_t>(milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0));  // floor
  std::tm fields{};
  if (localtime_r(&seconds, &fields) == nullptr) return std::nullopt;
  return fields;
}

std::string twoDigits(int value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// A year with at least four digits, a minus sign before a negative one.
std::string yearText(long year) {
  std::string digits = std::to_string(year < 0 ? -year : year);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return year < 0 ? "-" + digits : digits;
}

// The zone's abbreviation, unless it is missing or only an offset such as
// "-03": then the offset as "-0300".
std::string zoneText(const std::tm& fields) {
  const std::string_view name = fields.tm_zone == nullptr ? "" : fields.tm_zone;
  const bool numeric =
      !name.empty() && (name[0] == '+' || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'));
  if (!name.empty() && !numeric) return std::string(name);
  const long offsetMinutes = fields.tm_gmtoff / 60;
  const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  return std::string(offsetMinutes < 0 ? "-" : "+") + twoDigits(static_cast<int>(magnitude / 60)) +
         twoDigits(static_cast<int>(magnitude % 60));
}

// Writes `value` in decimal in front of `out`.
void prependInteger(std::string& out, std::uint64_t value) {
  do {
    out.insert(out.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value > 0);
}

// Writes the last `precision` digits of `value` as a fraction in front of
// `out`, without trailing zeros and without the point when all are zero;
// returns `value` without those digits.
std::uint64_t prependFraction(std::string& out, std::uint64_t value, int precision) {
  bool print = false;
  for (int i = 0; i < precision; ++i) {
    const auto digit = static_cast<char>(value % 10);
    print = print || digit != 0;
    if (print) out.insert(out.begin(), static_cast<char>('0' + digit));
    value /= 10;
  }
  if (print) out.insert(out.begin(), '.');
  return value;
}

// Spans in nanoseconds. 128 bits hold, exactly, the span between any two
// millisecond counts and the clock's nanoseconds: a 64-bit count of
// nanoseconds ends at 292 years.
using Nanoseconds = __int128;

std::string formatSpan(Nanoseconds span) {
  const bool negative = span < 0;
  // Unsigned negation keeps the most negative count exact.
  const auto magnitude =
      negative ? 0 - static_cast<unsigned __int128>(span) : static_cast<unsigned __int128>(span);
  if (magnitude == 0) return "0s";
  // The whole seconds of any such span fit 64 bits.
  const auto seconds = static_cast<std::uint64_t>(magnitude / 1'000'000'000);
  std::uint64_t nanoseconds = static_cast<std::uint64_t>(magnitude % 1'000'000'000);

  std::string out;
  if (seconds == 0) {
    int precision = 0;
    if (nanoseconds < 1'000) {
      out = "ns";
    } else if (nanoseconds < 1'000'000) {
      out = "\u00b5s";
      precision = 3;
    } else {
      out = "ms";
      precision = 6;
    }
    nanoseconds = prependFraction(out, nanoseconds, precision);
    prependInteger(out, nanoseconds);
  } else {
    out = "s";
    prependFraction(out, nanoseconds, 9);
    prependInteger(out, seconds % 60);
    const std::uint64_t minutes = seconds / 60;
    if (minutes > 0) {
      out.insert(out.begin(), 'm');
      prependInteger(out, minutes % 60);
      if (const std::uint64_t hours = minutes / 60; hours > 0) {
        out.insert(out.begin(), 'h');
        prependInteger(out, hours);
      }
    }
  }
  if (negative) out.insert(out.begin(), '-');
  return out;
}

}  // namespace

std::string upperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto remaining = static_cast<utf8proc_ssize_t>(text.size());
  while (remaining > 0) {
    utf8proc_int32_t codePoint = 0;
    utf8proc_ssize_t length = utf8proc_iterate(bytes, remaining, &codePoint);
    if (length <= 0) {
      codePoint = 0xFFFD;
      length = 1;
    }
    utf8proc_uint8_t encoded[4];
    const utf8proc_ssize_t size = utf8proc_encode_char(utf8proc_toupper(codePoint), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
    bytes += length;
    remaining -= length;
  }
  return out;
}

Result<HistoryInstant> parseTime(std::string_view text) {
  if (auto instant = parseUTC(text)) return *instant;
  if (auto instant = parseWithOffset(text)) return *instant;
  return std::unexpected(Error(i18n::T(
      "Unrecognized date time input: {{.input}}\nSupported formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, "
      "yyyy-MM-ddTHH:mm:ssZ",
      {{"input", std::string(text)}})));
}

std::string formatRFC1123Time(std::int64_t milliseconds) {
  const auto fields = localTime(milliseconds);
  if (!fields) return "";
  return std::string(kDayNames[fields->tm_wday]) + ", " + twoDigits(fields->tm_mday) + " " +
         std::string(kMonthNames[fields->tm_mon]) + " " + yearText(fields->tm_year + 1900L) + " " +
         twoDigits(fields->tm_hour) + ":" + twoDigits(fields->tm_min) + ":" +
         twoDigits(fields->tm_sec) + " " + zoneText(*fields);
}

std::string formatScheduleTime(std::int64_t milliseconds) {
  const auto fields = localTime(milliseconds);
  if (!fields) return "";
  const int hour = fields->tm_hour % 12 == 0 ? 12 : fields->tm_hour % 12;
  return std::string(kDayNames[fields->tm_wday]) + " " + std::to_string(hour) + ":" +
         twoDigits(fields->tm_min) + (fields->tm_hour < 12 ? " AM" : " PM");
}

std::string formatDuration(std::chrono::nanoseconds span) { return formatSpan(span.count()); }

std::string getDuration(std::int64_t startMilliseconds, std::int64_t endMilliseconds,
                        std::chrono::system_clock::time_point now) {
  const Nanoseconds start = static_cast<Nanoseconds>(startMilliseconds) * 1'000'000;
  const Nanoseconds end =
      endMilliseconds == 0
          ? static_cast<Nanoseconds>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch())
                    .count())
          : static_cast<Nanoseconds>(endMilliseconds) * 1'000'000;
  return formatSpan(end - start);
}

std::string getDuration(std::int64_t startMilliseconds, std::int64_t endMilliseconds) {
  return getDuration(startMilliseconds, endMilliseconds, std::chrono::system_clock::now());
}

}  // namespace as::plugin::commands
