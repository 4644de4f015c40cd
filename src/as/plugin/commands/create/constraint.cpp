#include "as/plugin/commands/create/constraint.h"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "as/plugin/commands/create/support.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands::create {

namespace {

using sdk::common::Error;
using sdk::common::Result;
using sdk::tarvenn::terminal::PromptOptions;
using sdk::tarvenn::terminal::UI;
namespace i18n = as::plugin::i18n;

// A bound field: "x" is no bound (-1), otherwise it must be an integer.
std::int64_t boundField(std::string_view field, std::string_view complaint) {
  if (field == "x") return -1;
  std::optional<std::int64_t> value = parseDecimal(field);
  if (!value) throw sdk::common::Abort(std::string(complaint));
  return *value;
}

// The questions of this command are read as text, shown as they stand and
// never repeated by the console itself.
PromptOptions questionOptions() {
  PromptOptions options;
  options.HideDefault = true;
  options.NoLoop = true;
  return options;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `text` made only of digits, or -1.
int digitsValue(std::string_view text) {
  if (text.empty()) return -1;
  int value = 0;
  for (char c : text) {
    if (!isDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> fields;
  while (true) {
    std::size_t comma = text.find(',');
    fields.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    text.remove_prefix(comma + 1);
  }
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Constraint getConstraint(std::string_view constraintString) {
  std::vector<std::string> fields = splitFields(constraintString);
  if (fields.size() < 3) throw sdk::common::Abort("Invalid value constraints from server side.");
  Constraint constraint;
  constraint.Default = parseDecimal(fields[0]).value_or(-1);
  constraint.Bottom = boundField(fields[1], "Invalid lower threshold value from server side.");
  constraint.Top = boundField(fields[2], "Invalid upper threshold value from server side.");
  if (fields.size() > 3) {
    constraint.Unit = fields[3] == "%" ? std::string("%") : " " + i18n::T(fields[3]);
  }
  return constraint;
}

std::string getConstraintPrompt(const Constraint& constraint) {
  const bool hasDefault = constraint.Default != -1;
  const bool hasBottom = constraint.Bottom != -1;
  const bool hasTop = constraint.Top != -1;
  // Indexed by default, bottom, top present (bits 0, 1, 2).
  static constexpr std::string_view kForms[] = {
      "",
      "(default: {{.DefaultValue}}{{.Unit}})",
      "(>={{.Bottom}}{{.Unit}})",
      "(>={{.Bottom}}{{.Unit}}, default: {{.DefaultValue}}{{.Unit}})",
      "(<={{.Top}}{{.Unit}})",
      "(<={{.Top}}{{.Unit}}, default: {{.DefaultValue}}{{.Unit}})",
      "([{{.Bottom}}...{{.Top}}]{{.Unit}})",
      "([{{.Bottom}}...{{.Top}}]{{.Unit}}, default: {{.DefaultValue}}{{.Unit}})",
  };
  const int form = (hasDefault ? 1 : 0) | (hasBottom ? 2 : 0) | (hasTop ? 4 : 0);
  if (form == 0) return "";
  return i18n::T(kForms[form], {{"DefaultValue", constraint.Default},
                                {"Bottom", constraint.Bottom},
                                {"Top", constraint.Top},
                                {"Unit", constraint.Unit}});
}

Result<std::string> askText(UI& ui, std::string question) {
  std::string answer;
  if (sdk::common::Status error =
          ui.Prompt(std::move(question), questionOptions()).Resolve(answer)) {
    return std::unexpected(std::move(*error));
  }
  return answer;
}

Result<bool> confirm(UI& ui, std::string question) {
  bool answer = false;
  if (sdk::common::Status error =
          ui.Prompt(std::move(question), questionOptions()).Resolve(answer)) {
    return std::unexpected(std::move(*error));
  }
  return answer;
}

Result<std::int64_t> getIntegerInput(UI& ui, std::string_view question,
                                     std::string_view constraintString) {
  const Constraint constraint = getConstraint(constraintString);
  const std::string line = i18n::T(question) + getConstraintPrompt(constraint);
  const std::string notAnInteger =
      "Incorrect input. The input must be an integer. Please try again.";
  while (true) {
    Result<std::string> answer = askText(ui, line);
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (answer->empty()) {
      // The default wins even when it lies outside the bounds.
      if (constraint.Default != -1) return constraint.Default;
      ui.Say(i18n::T(notAnInteger));
      continue;
    }
    std::optional<std::int64_t> value = parseDecimal(*answer);
    if (!value) {
      ui.Say(i18n::T(notAnInteger));
    } else if (constraint.Bottom != -1 && *value < constraint.Bottom) {
      ui.Say(i18n::T(
          "Incorrect input. The input must be larger than or equal to {{.Bottom}}{{.Unit}}. Please "
          "try again.",
          {{"Bottom", constraint.Bottom}, {"Unit", constraint.Unit}}));
    } else if (constraint.Top != -1 && *value > constraint.Top) {
      ui.Say(i18n::T(
          "Incorrect input. The input must be smaller than or equal to {{.Top}}{{.Unit}}. Please "
          "try again.",
          {{"Top", constraint.Top}, {"Unit", constraint.Unit}}));
    } else {
      return *value;
    }
  }
}

Result<std::string> getStringInput(UI& ui, std::string question, const StringValidator& validator) {
  while (true) {
    Result<std::string> answer = askText(ui, question);
    if (!answer) return answer;
    if (!validator || validator(*answer)) return answer;
  }
}

std::optional<int> minutesOfDay(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
  if (text.size() - colon - 1 != 2) return std::nullopt;
  const int hour = digitsValue(text.substr(0, colon));
  const int minute = digitsValue(text.substr(colon + 1));
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

std::optional<std::int64_t> dayNumber(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = digitsValue(text.substr(0, 4));
  const int month = digitsValue(text.substr(5, 2));
  const int day = digitsValue(text.substr(8, 2));
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
    return std::nullopt;
  }
  return daysFromCivil(year, month, day);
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
