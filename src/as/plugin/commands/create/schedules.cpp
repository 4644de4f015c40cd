/*
 * Runs the schedule part of the policy-create dialogue and stores its outcome in the draft.
 * setSchedules leads: it has the time zone chosen first, then offers recurring schedules and
 * specific dates until at least one record exists. Both kinds of record go through askRecords,
 * which repeats a per-record question function and collects the results. Times and dates stay text
 * in the records and are turned into minutes or day numbers just for comparing. The first reading
 * error travels up through the Result and Status returns and leaves the draft as it was.
 */
#include "as/plugin/commands/create/schedules.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "as/plugin/commands/create/date_time_validators.h"
#include "as/plugin/commands/create/questions.h"
#include "as/plugin/commands/create/tz_timezone.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/json/writer.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands::create {

namespace {

using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;
using sdk::tarvenn::terminal::UI;
namespace i18n = as::plugin::i18n;

constexpr std::string_view kIncorrectInput = "Incorrect input.";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The white space of the repeat-on pattern: blank, tab, line feed, form
// feed and carriage return.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// An optional sign and decimal digits that fit 64 bits, nothing else.
std::optional<std::int64_t> decimal(std::string_view text) {
  // The sign is taken off by hand because std::from_chars accepts no plus sign, and no minus sign
  // for an unsigned type. A second sign, as in "+-5", then fails the digit test.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !isDigit(text.front())) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // The error code catches a number too large for 64 unsigned bits; the end pointer catches
  // trailing text, as in "12a".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t kLargest = 9223372036854775807ULL;
  // The negative range reaches one further than the positive one: -9223372036854775808 passes
  // while 9223372036854775808 is refused.
  if (magnitude > kLargest + (negative ? 1 : 0)) return std::nullopt;
  // Negating in unsigned arithmetic keeps the smallest 64-bit value from overflowing.
  if (negative) return static_cast<std::int64_t>(0ULL - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

// The validator holds a reference to `ui`, so it must not outlive it; here it is built for a
// single question and dropped afterwards.
StringValidator timeCheck(UI& ui) {
  return [&ui](const std::string& text) { return timeValidator(ui, text); };
}

StringValidator dateCheck(UI& ui) {
  return [&ui](const std::string& text) { return dateValidator(ui, text); };
}

// The labels of the key the user's offset names; asks until there is one.
Result<std::span<const std::string_view>> askOffsetLabels(UI& ui) {
  while (true) {
    Result<std::string> answer =
        askText(ui, i18n::T("Please specify your timezone offset in [+/-]hh:mm"));
    if (!answer) return std::unexpected(std::move(answer.error()));
    Result<std::string> key = offsetKey(*answer);
    if (!key) {
      // offsetKey fails with an untranslated message id, so the translation happens here.
      ui.Say(i18n::T(key.error().Message()));
      continue;
    }
    // A well-formed offset can still name no key of the table, which shows as an empty span.
    // Returning a non-empty one guarantees setTimezone at least one index to accept.
    std::span<const std::string_view> labels = TimeZonesAt(*key);
    if (!labels.empty()) return labels;
    ui.Say(i18n::T("Cannot find corresponding timezones. Please try again."));
  }
}

// The instance limits of one schedule, asked as at the start of the dialogue.
template <class Record>
Status askCounts(UI& ui, Record& record) {
  // The minimum comes first because the maximum is checked against it. Both go into the record
  // after both answers are in, so a reading error leaves the two fields untouched.
  Result<std::int64_t> min = getInstanceMinCount(ui);
  if (!min) return std::move(min.error());
  Result<std::int64_t> max = getInstanceMaxCount(ui, *min);
  if (!max) return std::move(max.error());
  record.MinInstCount = *min;
  record.MaxInstCount = *max;
  return std::nullopt;
}

// Asks the end time until it is strictly after `start`.
Result<std::string> askEndTime(UI& ui, int startMinutes) {
  while (true) {
    Result<std::string> end = getStringInput(ui, i18n::T("End time('hh:mm')"), timeCheck(ui));
    if (!end) return end;
    // The dereference relies on timeCheck having accepted the text. Comparing minutes instead of
    // text makes one-digit hours work: after a start of "9:30" (570), "09:30" is also 570 and is
    // refused, while "10:00" (600) is accepted although it sorts before "9:30" as text.
    if (*minutesOfDay(*end) > startMinutes) return end;
    ui.Say(i18n::T("Incorrect input. End time should be after start time. Please try again."));
  }
}

Result<models::RecurringSchedule> askRecurringSchedule(UI& ui) {
  models::RecurringSchedule record;
  record.Type = "RECURRING";
  Result<std::string> start = getStringInput(ui, i18n::T("Start time('hh:mm')"), timeCheck(ui));
  if (!start) return std::unexpected(std::move(start.error()));
  Result<std::string> end = askEndTime(ui, *minutesOfDay(*start));
  if (!end) return std::unexpected(std::move(end.error()));
  // The start text is moved after the end question has used its minutes; moving it earlier would
  // leave nothing to parse.
  record.StartTime = std::move(*start);
  record.EndTime = std::move(*end);
  if (Status error = askCounts(ui, record)) return std::unexpected(std::move(*error));
  if (Status error = setRepeatOn(ui, record)) return std::unexpected(std::move(*error));
  return record;
}

// Minutes since 1970-01-01 00:00 of a validated date and time.
std::int64_t minutesOf(const std::string& date, const std::string& time) {
  // Both texts must have passed their validators, since the values are dereferenced unchecked. For
  // example, 1970-01-02 at 01:30 gives 1 * 24 * 60 + 90 = 1530.
  return *dayNumber(date) * 24 * 60 + *minutesOfDay(time);
}

// Asks the end date until it is not before the start date.
Result<std::string> askEndDate(UI& ui, std::int64_t startDay) {
  while (true) {
    Result<std::string> endDate =
        getStringInput(ui, i18n::T("End date('YYYY-MM-DD')"), dateCheck(ui));
    // A reading error is returned by the same line, and testing it first keeps the date from being
    // dereferenced. An end date equal to the start date is accepted, because askEnd compares the
    // times as well.
    if (!endDate || *dayNumber(*endDate) >= startDay) return endDate;
    ui.Say(
        i18n::T("Incorrect input. End date cannot be earlier than start date. Please try again."));
  }
}

// Asks the end date and the end time until the end lies strictly after the
// start. After a start that is not earlier, only the end time is asked again
// while a later time exists on the end date; a start at the last minute of
// the end date needs a later date, so then the end date is asked first.
Status askEnd(UI& ui, models::SpecificDate& record) {
  // The start stays fixed for the whole loop, and the record must already hold its start date and
  // time.
  const std::int64_t start = minutesOf(record.StartDate, record.StartTime);
  Result<std::string> endDate = askEndDate(ui, *dayNumber(record.StartDate));
  if (!endDate) return std::move(endDate.error());
  while (true) {
    Result<std::string> endTime = getStringInput(ui, i18n::T("End time('hh:mm')"), timeCheck(ui));
    if (!endTime) return std::move(endTime.error());
    // The end is written to the record just when it fits, so until then the loop still owns the
    // end date it compares with.
    if (start < minutesOf(*endDate, *endTime)) {
      record.EndDate = std::move(*endDate);
      record.EndTime = std::move(*endTime);
      return std::nullopt;
    }
    ui.Say(i18n::T(
        "Incocrrect input. Start date time should be earlier than end date time. Please try "
        "again."));
    // Since the end date is not before the start date, this holds only when both dates are equal
    // and the start time is 23:59. With a start at 10:00 and an end at 09:00 on the same day it is
    // false, and the time alone is asked again.
    if (start >= minutesOf(*endDate, "23:59")) {
      endDate = askEndDate(ui, *dayNumber(record.StartDate));
      if (!endDate) return std::move(endDate.error());
    }
  }
}

Result<models::SpecificDate> askSpecificDate(UI& ui) {
  models::SpecificDate record;
  record.Type = "SPECIFICDATE";
  Result<std::string> startDate =
      getStringInput(ui, i18n::T("Start date('YYYY-MM-DD')"), dateCheck(ui));
  if (!startDate) return std::unexpected(std::move(startDate.error()));
  Result<std::string> startTime = getStringInput(ui, i18n::T("Start time('hh:mm')"), timeCheck(ui));
  if (!startTime) return std::unexpected(std::move(startTime.error()));
  // The start has to be in the record before askEnd, which reads it from there.
  record.StartDate = std::move(*startDate);
  record.StartTime = std::move(*startTime);
  if (Status error = askEnd(ui, record)) return std::unexpected(std::move(*error));
  if (Status error = askCounts(ui, record)) return std::unexpected(std::move(*error));
  return record;
}

// Asks `first`, then one record per round of `ask` followed by `another`,
// and sets `list` to the records; leaves it alone when `first` is declined.
template <class Record, class AskRecord>
Status askRecords(UI& ui, std::string_view first, std::string_view another, const AskRecord& ask,
                  std::optional<std::vector<Record>>& list) {
  Result<bool> wanted = confirm(ui, i18n::T(first));
  if (!wanted) return std::move(wanted.error());
  if (!*wanted) return std::nullopt;
  // Records gather in a local vector and reach `list` at the end, so a reading error halfway
  // leaves the list unchanged. One record is asked before the question about another, so accepting
  // `first` yields at least one.
  std::vector<Record> records;
  while (true) {
    Result<Record> record = ask(ui);
    if (!record) return std::move(record.error());
    records.push_back(std::move(*record));
    Result<bool> more = confirm(ui, i18n::T(another));
    if (!more) return std::move(more.error());
    if (!*more) break;
  }
  list = std::move(records);
  return std::nullopt;
}

// A list that was not set and a list without elements count the same.
bool isEmpty(const auto& list) { return !list || list->empty(); }

}  // namespace

Result<std::string> offsetKey(std::string_view answer) {
  // [+-]?\d{1,2}:\d\d
  std::size_t signLength = !answer.empty() && (answer[0] == '+' || answer[0] == '-') ? 1 : 0;
  const std::size_t colon = answer.find(':');
  // For "+5:30" the sign length is 1 and the colon is at 2, which gives one hour digit and the
  // minute text "30".
  const std::size_t hourDigits = colon == std::string_view::npos ? 0 : colon - signLength;
  const std::string_view minuteText =
      colon == std::string_view::npos ? std::string_view() : answer.substr(colon + 1);
  // An empty text passes this test, so missing digits are caught by the length tests below.
  auto allDigits = [](std::string_view text) {
    for (char c : text) {
      if (!isDigit(c)) return false;
    }
    return true;
  };
  if (colon == std::string_view::npos || colon < signLength || hourDigits < 1 || hourDigits > 2 ||
      !allDigits(answer.substr(signLength, hourDigits)) || minuteText.size() != 2 ||
      !allDigits(minuteText)) {
    return std::unexpected(Error(std::string(kIncorrectInput)));
  }
  // The sign is passed along with the digits. The form check left one or two digits, so the
  // conversion cannot fail and the dereference holds.
  const std::int64_t hours = *decimal(answer.substr(0, colon));
  if (hours < -12 || hours > 14) {
    return std::unexpected(
        Error("Invalid offset in hours. The value should be between [-12, 14]."));
  }
  const int minutes = (minuteText[0] - '0') * 10 + (minuteText[1] - '0');
  if (minutes > 59) {
    return std::unexpected(
        Error("Invalid offset in minutes. The value should be between [0, 59]."));
  }
  char key[16];
  // The format writes the sign and pads the hour with a zero to three characters: 5 and 30 give
  // "+05:30", and -3 and 0 give "-03:00". This must match the spelling of the keys that
  // TimeZonesAt looks up.
  std::snprintf(key, sizeof key, "%0+3d:%02d", static_cast<int>(hours), minutes);
  return std::string(key);
}

std::optional<std::string> repeatOnDays(std::string_view answer) {
  std::vector<char> days;
  std::size_t at = 0;
  auto skipSpaces = [&] {
    while (at < answer.size() && isSpace(answer[at])) ++at;
  };
  while (true) {
    // A round takes exactly one digit, so an empty text, a leading blank and a trailing comma as
    // in "1," all end here.
    if (at >= answer.size() || answer[at] < '1' || answer[at] > '7') return std::nullopt;
    days.push_back(answer[at++]);
    if (days.size() > 7) return std::nullopt;
    // The text may end only right after a digit. In "12" the second digit stands where a comma is
    // needed, and "1 " runs out while looking for one; askText has trimmed the answer before it
    // gets here.
    if (at == answer.size()) break;
    skipSpaces();
    if (at >= answer.size() || answer[at] != ',') return std::nullopt;
    ++at;
    skipSpaces();
  }
  sdk::common::json::Writer writer;
  writer.BeginArray();
  // Days are written as JSON strings, not numbers.
  for (char day : days) writer.String(std::string_view(&day, 1));
  writer.EndArray();
  return writer.Take();
}

Result<models::Schedules> setTimezone(UI& ui) {
  Result<std::span<const std::string_view>> labels = askOffsetLabels(ui);
  if (!labels) return std::unexpected(std::move(labels.error()));
  sdk::tarvenn::terminal::PrintableTable table = ui.Table({i18n::T("Index"), i18n::T("Time Zone")});
  // The printed index is the position in `labels`, the same one used to pick the label below. The
  // table is printed once; a bad index repeats just the question.
  for (std::size_t index = 0; index < labels->size(); ++index) {
    table.Add({std::to_string(index), std::string((*labels)[index])});
  }
  table.Print();
  while (true) {
    Result<std::string> answer = askText(ui, i18n::T("Select the timezone"));
    if (!answer) return std::unexpected(std::move(answer.error()));
    std::optional<std::int64_t> index = decimal(*answer);
    // The test for a negative index must come before the cast, which would turn -1 into a huge
    // unsigned number.
    if (index && *index >= 0 && static_cast<std::uint64_t>(*index) < labels->size()) {
      models::Schedules schedules;
      schedules.Timezone = std::string((*labels)[static_cast<std::size_t>(*index)]);
      return schedules;
    }
    ui.Say(i18n::T("Invalid index. Please try again."));
  }
}

Status setRepeatOn(UI& ui, models::RecurringSchedule& record) {
  Result<std::string> answer = getStringInput(
      ui, i18n::T("Repeat on days of the week(e.g. '1,3,4')"), [&ui](const std::string& text) {
        if (repeatOnDays(text)) return true;
        ui.Say(i18n::T(
            "Invalid input. The expected format is '1,3,4...' with maximum 7 single digits each of "
            "which is within the range [1-7] and separated by comma."));
        return false;
      });
  if (!answer) return std::move(answer.error());
  // Parses the accepted answer a second time to get the JSON text. The validator accepted the same
  // text, so there is a value: "1, 3" stores ["1","3"].
  record.RepeatOn = *repeatOnDays(*answer);
  return std::nullopt;
}

Status setRecurringSchedules(UI& ui, models::Schedules& schedules) {
  return askRecords(ui, "Do you want to add a recurring schedule?(y/n, default: n)",
                    "Do you want to add another recurring schedule?(y/n, default: n)",
                    askRecurringSchedule, schedules.RecurringSchedule);
}

Status setSpecificDates(UI& ui, models::Schedules& schedules) {
  return askRecords(ui, "Do you want to add a specific date?(y/n, default: n)",
                    "Do you want to add another specific date?(y/n, default: n)", askSpecificDate,
                    schedules.SpecificDate);
}

Status setSchedules(UI& ui, PolicyDraft& policy) {
  Result<bool> wanted = confirm(ui, i18n::T("Do you want to set schedules?(y/n, default: n)"));
  if (!wanted) return std::move(wanted.error());
  if (!*wanted) return std::nullopt;
  Result<models::Schedules> schedules = setTimezone(ui);
  if (!schedules) return std::move(schedules.error());
  while (true) {
    if (Status error = setRecurringSchedules(ui, *schedules)) return error;
    if (Status error = setSpecificDates(ui, *schedules)) return error;
    // A new round starts only when both lists are empty, so asking again cannot overwrite records
    // already given. The chosen time zone is kept across rounds.
    if (!isEmpty(schedules->RecurringSchedule) || !isEmpty(schedules->SpecificDate)) break;
    ui.Say(i18n::T(
        "Incorrect input. Please specify at least one recurring schedule or one specific date."));
  }
  // Set as the last step, so a declined offer or a reading error leaves the policy without new
  // schedules.
  policy.schedules = std::move(*schedules);
  return std::nullopt;
}

}  // namespace as::plugin::commands::create
