/*
 * Checks times and dates given as text and turns them into integers that can be compared.
 * minutesOfDay and dayNumber do the parsing and return nothing for bad text; timeValidator and
 * dateValidator call them, drop the number and tell the user the expected format on failure.
 */
#include "as/plugin/commands/create/date_time_validators.h"

#include <chrono>

#include "as/plugin/i18n/i18n.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands::create {

namespace {

using sdk::tarvenn::terminal::UI;
namespace i18n = as::plugin::i18n;

// The value of `text` made only of digits, or -1.
int digitsValue(std::string_view text) {
  // Without this an empty text would count as 0. The callers pass at most four characters, so
  // value cannot overflow.
  if (text.empty()) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<int> minutesOfDay(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
  if (text.size() - colon - 1 != 2) return std::nullopt;
  const int hour = digitsValue(text.substr(0, colon));
  const int minute = digitsValue(text.substr(colon + 1));
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  // "7:05" gives 7 * 60 + 5 = 425; the largest result is 1439, for "23:59".
  return hour * 60 + minute;
}

std::optional<std::int64_t> dayNumber(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = digitsValue(text.substr(0, 4));
  const int month = digitsValue(text.substr(5, 2));
  const int day = digitsValue(text.substr(8, 2));
  // Must come before the casts below, which would turn -1 into a large unsigned number.
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses month 0 or 13 and a day the month does not have.
  if (!date.ok()) return std::nullopt;
  // Days since 1970-01-01: "1970-01-02" gives 1, and earlier dates are negative.
  return std::chrono::sys_days(date).time_since_epoch().count();
}

bool timeValidator(UI& ui, const std::string& text) {
  if (minutesOfDay(text)) return true;
  ui.Say(i18n::T("Invalid input. Expected format is 'hh:mm'."));
  return false;
}

bool dateValidator(UI& ui, const std::string& text) {
  if (dayNumber(text)) return true;
  ui.Say(i18n::T("Invalid input. Expected format is 'YYYY-MM-DD'."));
  return false;
}

}  // namespace as::plugin::commands::create
