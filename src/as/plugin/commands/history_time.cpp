#include "as/plugin/commands/history_time.h"

#include <utf8proc.h>

#include <array>
#include <charconv>
#include <ctime>
#include <optional>

#include "as/plugin/i18n/i18n.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands {

namespace {

using sdk::common::Error;
using sdk::common::Result;
using sdk::common::types::LocalZone;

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
// offset from UTC, with or without a colon between them (RFC 3339 writes
// one, as `date -Iseconds` does).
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
  if (hours) scanner.Char(':');
  const auto minutes = hours ? scanner.Digits(2) : std::nullopt;
  if (!minutes || !scanner.AtEnd()) return std::nullopt;
  return *local - sign * (std::chrono::hours(*hours) + std::chrono::minutes(*minutes));
}

// The local calendar fields of `milliseconds` in `zone`, or nothing when
// the C library cannot express them.
std::optional<std::tm> localTime(const LocalZone& zone, std::int64_t milliseconds) {
  const std::int64_t seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);  // floor
  return zone.Fields(seconds);
}

void appendTwoDigits(std::string& out, long value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

void appendInteger(std::string& out, long value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// A year with at least four digits, a minus sign before a negative one.
void appendYear(std::string& out, long year) {
  if (year < 0) out += '-';
  const long magnitude = year < 0 ? -year : year;
  for (long power = 1000; power > 1 && magnitude < power; power /= 10) out += '0';
  appendInteger(out, magnitude);
}

// The zone's abbreviation, unless it is missing or only an offset such as
// "-03": then the offset as "-0300".
void appendZone(std::string& out, const std::tm& fields) {
  const std::string_view name = fields.tm_zone == nullptr ? "" : fields.tm_zone;
  const bool numeric =
      !name.empty() && (name[0] == '+' || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'));
  if (!name.empty() && !numeric) {
    out += name;
    return;
  }
  const long offsetMinutes = fields.tm_gmtoff / 60;
  const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  out += offsetMinutes < 0 ? '-' : '+';
  appendTwoDigits(out, magnitude / 60);
  appendTwoDigits(out, magnitude % 60);
}

// Builds a short text from its end: the duration's parts come out smallest
// first.
class BackwardText {
 public:
  void Prepend(std::string_view text) {
    at_ -= text.size();
    text.copy(at_, text.size());
  }
  void PrependChar(char c) { *--at_ = c; }
  void PrependInteger(std::uint64_t value) {
    do {
      PrependChar(static_cast<char>('0' + value % 10));
      value /= 10;
    } while (value > 0);
  }
  // The last `precision` digits of `value` as a fraction, without trailing
  // zeros and without the point when all are zero; returns `value` without
  // those digits.
  std::uint64_t PrependFraction(std::uint64_t value, int precision) {
    bool print = false;
    for (int i = 0; i < precision; ++i) {
      const auto digit = static_cast<char>(value % 10);
      print = print || digit != 0;
      if (print) PrependChar(static_cast<char>('0' + digit));
      value /= 10;
    }
    if (print) PrependChar('.');
    return value;
  }
  std::string_view Text() const { return std::string_view(at_, end_ - at_); }

 private:
  char buffer_[64];
  char* end_ = buffer_ + sizeof buffer_;
  char* at_ = end_;
};

// Spans in nanoseconds. 128 bits hold, exactly, the span between any two
// millisecond counts and the clock's nanoseconds: a 64-bit count of
// nanoseconds ends at 292 years.
// (__int128 is a GNU extension, named once here.)
__extension__ typedef __int128 Nanoseconds;
__extension__ typedef unsigned __int128 NanosecondsMagnitude;

void appendSpan(std::string& out, Nanoseconds span) {
  const bool negative = span < 0;
  // Unsigned negation keeps the most negative count exact.
  const auto magnitude = negative ? 0 - static_cast<NanosecondsMagnitude>(span)
                                  : static_cast<NanosecondsMagnitude>(span);
  if (magnitude == 0) {
    out += "0s";
    return;
  }
  // The whole seconds of any such span fit 64 bits.
  const auto seconds = static_cast<std::uint64_t>(magnitude / 1'000'000'000);
  const auto nanoseconds = static_cast<std::uint64_t>(magnitude % 1'000'000'000);
  BackwardText text;
  if (seconds == 0) {
    int precision = 0;
    if (nanoseconds < 1'000) {
      text.Prepend("ns");
    } else if (nanoseconds < 1'000'000) {
      text.Prepend("\u00b5s");
      precision = 3;
    } else {
      text.Prepend("ms");
      precision = 6;
    }
    text.PrependInteger(text.PrependFraction(nanoseconds, precision));
  } else {
    text.Prepend("s");
    text.PrependFraction(nanoseconds, 9);
    text.PrependInteger(seconds % 60);
    const std::uint64_t minutes = seconds / 60;
    if (minutes > 0) {
      text.PrependChar('m');
      text.PrependInteger(minutes % 60);
      if (const std::uint64_t hours = minutes / 60; hours > 0) {
        text.PrependChar('h');
        text.PrependInteger(hours);
      }
    }
  }
  if (negative) text.PrependChar('-');
  out += text.Text();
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
  return std::unexpected(
      Error(i18n::T("Unrecognized date time input: {{.input}}\nSupported formats are "
                    "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ss+/-hh:mm, "
                    "yyyy-MM-ddTHH:mm:ssZ, each also with fractional seconds (ss.SSS)",
                    {{"input", sdk::tarvenn::terminal::VisibleText(text)}})));
}

void appendRFC1123Time(std::string& out, const LocalZone& zone, std::int64_t milliseconds) {
  const auto fields = localTime(zone, milliseconds);
  if (!fields) return;
  // Written a few characters at a time: this runs for every row of a long
  // history, twice.
  auto digit = [](int value, int place) { return static_cast<char>('0' + value / place % 10); };
  const std::string_view day = kDayNames[fields->tm_wday];
  const std::string_view month = kMonthNames[fields->tm_mon];
  const char date[] = {day[0],
                       day[1],
                       day[2],
                       ',',
                       ' ',
                       digit(fields->tm_mday, 10),
                       digit(fields->tm_mday, 1),
                       ' ',
                       month[0],
                       month[1],
                       month[2],
                       ' '};
  out.append(date, sizeof date);
  appendYear(out, fields->tm_year + 1900L);
  const char clock[] = {' ', digit(fields->tm_hour, 10), digit(fields->tm_hour, 1),
                        ':', digit(fields->tm_min, 10),  digit(fields->tm_min, 1),
                        ':', digit(fields->tm_sec, 10),  digit(fields->tm_sec, 1),
                        ' '};
  out.append(clock, sizeof clock);
  appendZone(out, *fields);
}

std::string formatRFC1123Time(std::int64_t milliseconds) {
  std::string out;
  appendRFC1123Time(out, LocalZone(), milliseconds);
  return out;
}

void appendScheduleTime(std::string& out, const LocalZone& zone, std::int64_t milliseconds) {
  const auto fields = localTime(zone, milliseconds);
  if (!fields) return;
  out += kDayNames[fields->tm_wday];
  out += ' ';
  appendInteger(out, fields->tm_hour % 12 == 0 ? 12 : fields->tm_hour % 12);
  out += ':';
  appendTwoDigits(out, fields->tm_min);
  out += fields->tm_hour < 12 ? " AM" : " PM";
}

std::string formatScheduleTime(std::int64_t milliseconds) {
  std::string out;
  appendScheduleTime(out, LocalZone(), milliseconds);
  return out;
}

void appendDuration(std::string& out, std::chrono::nanoseconds span) {
  appendSpan(out, span.count());
}

std::string formatDuration(std::chrono::nanoseconds span) {
  std::string out;
  appendDuration(out, span);
  return out;
}

void appendDuration(std::string& out, std::int64_t startMilliseconds, std::int64_t endMilliseconds,
                    std::chrono::system_clock::time_point now) {
  const Nanoseconds start = static_cast<Nanoseconds>(startMilliseconds) * 1'000'000;
  const Nanoseconds end =
      endMilliseconds == 0
          ? static_cast<Nanoseconds>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch())
                    .count())
          : static_cast<Nanoseconds>(endMilliseconds) * 1'000'000;
  appendSpan(out, end - start);
}

std::string getDuration(std::int64_t startMilliseconds, std::int64_t endMilliseconds,
                        std::chrono::system_clock::time_point now) {
  std::string out;
  appendDuration(out, startMilliseconds, endMilliseconds, now);
  return out;
}

std::string getDuration(std::int64_t startMilliseconds, std::int64_t endMilliseconds) {
  return getDuration(startMilliseconds, endMilliseconds, std::chrono::system_clock::now());
}

}  // namespace as::plugin::commands
