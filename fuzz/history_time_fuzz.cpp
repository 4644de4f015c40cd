// Reads any bytes as a time flag of history-show, and as the millisecond
// counts of a history record that the command shows in local time and as
// durations. A flag that is read must name an instant that reads back the
// same when written as UTC; one that is not must get the usual message.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "as/plugin/commands/history_time.h"

namespace {

namespace commands = as::plugin::commands;
using namespace std::chrono;

[[noreturn]] void fail(const char* what, const std::string& input, const std::string& detail) {
  std::fprintf(stderr, "%s\ninput: %s\n%s\n", what, input.c_str(), detail.c_str());
  std::abort();
}

std::string digits(long value, int width) {
  std::string text = std::to_string(value);
  return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

// The instant as yyyy-MM-ddTHH:mm:ssZ, or empty outside years 0 to 9999.
std::string utcText(commands::HistoryInstant instant) {
  const sys_days day = floor<days>(instant);
  const year_month_day date(day);
  const int year = static_cast<int>(date.year());
  if (year < 0 || year > 9999) return "";
  const hh_mm_ss<seconds> time(floor<seconds>(instant - day));
  return digits(year, 4) + "-" + digits(static_cast<unsigned>(date.month()), 2) + "-" +
         digits(static_cast<unsigned>(date.day()), 2) + "T" + digits(time.hours().count(), 2) +
         ":" + digits(time.minutes().count(), 2) + ":" + digits(time.seconds().count(), 2) + "Z";
}

std::int64_t numberAt(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  std::int64_t value = 0;
  if (offset < size) std::memcpy(&value, data + offset, std::min<std::size_t>(8, size - offset));
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A zone with summer time and abbreviations, and the English messages.
  setenv("TZ", "America/Chicago", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string flag =
      commands::upperCase(std::string_view(reinterpret_cast<const char*>(data), size));
  sdk::common::Result<commands::HistoryInstant> instant = commands::parseTime(flag);
  if (!instant) {
    if (!instant.error().Message().starts_with("Unrecognized date time input: ")) {
      fail("unexpected message", flag, instant.error().Message());
    }
  } else if (const std::string utc = utcText(*instant); !utc.empty()) {
    sdk::common::Result<commands::HistoryInstant> again = commands::parseTime(utc);
    if (!again) fail("the instant written as UTC does not read back", flag, utc);
    if (*again != floor<seconds>(*instant))
      fail("the instant written as UTC reads back as another", flag, utc);
  }

  const std::int64_t start = numberAt(data, size, 0);
  const std::int64_t end = numberAt(data, size, 8);
  (void)commands::formatRFC1123Time(start);
  (void)commands::formatScheduleTime(end);
  (void)commands::formatDuration(nanoseconds(numberAt(data, size, 16)));
  (void)commands::getDuration(start, end,
                              system_clock::time_point(nanoseconds(1'700'000'000'000'000'000)));
  return 0;
}
