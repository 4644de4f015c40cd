#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands::create {

// hh:mm with an hour of one or two digits (0-23) and a two-digit minute;
// otherwise says "Invalid input. Expected format is 'hh:mm'." and refuses.
bool timeValidator(sdk::tarvenn::terminal::UI& ui, const std::string& text);
// YYYY-MM-DD naming a day of the calendar; otherwise says "Invalid input.
// Expected format is 'YYYY-MM-DD'." and refuses.
bool dateValidator(sdk::tarvenn::terminal::UI& ui, const std::string& text);

// The values behind the two validators, for ordering answers: minutes since
// midnight of an hh:mm text, and the day number (days since 1970-01-01) of a
// YYYY-MM-DD text. None for a text the validator would refuse.
std::optional<int> minutesOfDay(std::string_view text);
std::optional<std::int64_t> dayNumber(std::string_view text);

}  // namespace as::plugin::commands::create
