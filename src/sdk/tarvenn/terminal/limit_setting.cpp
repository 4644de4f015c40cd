/*
 * Turns environment variables into checked sizes, counts and durations. Each setting function
 * falls back on an empty value, trims the text and parses all of it; text that does not parse or
 * lies out of range goes to refuse, which throws. Nothing is kept here between calls.
 */
#include "sdk/tarvenn/terminal/limit_setting.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "sdk/common/error.h"
#include "sdk/common/strings.h"
#include "sdk/tarvenn/env.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace sdk::tarvenn::terminal {
namespace {

// Throws, so the code after a caller's check can rely on a good value. Callers pass the value
// untrimmed, as the user set it.
[[noreturn]] void refuse(std::string_view variable, std::string_view value,
                         const std::string& expected) {
  throw sdk::common::Abort("configuration error: " + std::string(variable) + ": \"" +
                           VisibleText(value) + "\" is not " + expected);
}

// For an unsigned type from_chars takes no sign and reports overflow as an error; the end check
// refuses trailing text such as "12x".
std::optional<std::size_t> wholeNumber(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::size_t SizeSetting(std::string_view variable, std::size_t fallback) {
  const std::string value = GetEnv(variable);
  if (value.empty()) return fallback;
  std::string_view number = sdk::common::Trim(value);
  std::size_t shift = 0;
  constexpr std::pair<std::string_view, std::size_t> kUnits[] = {
      {"KiB", 10}, {"MiB", 20}, {"GiB", 30}};
  for (const auto& [unit, bits] : kUnits) {
    if (number.ends_with(unit)) {
      number = sdk::common::Trim(number.substr(0, number.size() - unit.size()));
      shift = bits;
    }
  }
  const std::optional<std::size_t> count = wholeNumber(number);
  // Comparing with the maximum shifted right keeps the shift below from losing high bits. "512KiB"
  // gives 512 << 10 = 524288.
  if (!count || *count == 0 || *count > (std::numeric_limits<std::size_t>::max() >> shift)) {
    refuse(variable, value, "a size in bytes (a whole number above 0, or with KiB, MiB or GiB)");
  }
  return *count << shift;
}

std::size_t CountSetting(std::string_view variable, std::size_t fallback, std::size_t maximum) {
  const std::string value = GetEnv(variable);
  if (value.empty()) return fallback;
  const std::optional<std::size_t> count = wholeNumber(sdk::common::Trim(value));
  if (!count || *count > maximum) {
    refuse(variable, value,
           maximum == std::numeric_limits<std::size_t>::max()
               ? std::string("a whole number")
               : "a whole number from 0 to " + std::to_string(maximum));
  }
  return *count;
}

std::chrono::milliseconds SecondsSetting(std::string_view variable,
                                         std::chrono::milliseconds fallback) {
  const std::string value = GetEnv(variable);
  if (value.empty()) return fallback;
  const std::string_view text = sdk::common::Trim(value);
  double seconds = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
  // Up to a year; a millisecond at least.
  constexpr double kLongest = 366.0 * 24 * 3600;
  // The range is tested in negated form because fixed format still parses "nan", and comparisons
  // with NaN are false. "1e3" fails the end check, as parsing stops at the e.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !(seconds >= 0.001 && seconds <= kLongest)) {
    refuse(variable, value, "a number of seconds (from 0.001 to a year)");
  }
  // "0.5" gives 500; the lower bound 0.001 gives 1, so the result is never 0.
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

}  // namespace sdk::tarvenn::terminal
