#pragma once

// The pieces of policy-create that its question groups share: the policy
// being built, the reusable questions and the validators. Every question
// reads through the UI it is given and prints its own complaints there.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "as/plugin/models/policy.h"
#include "sdk/common/error.h"
#include "sdk/common/json/value.h"

namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands::create {

// The policy that policy-create builds. `members` holds the map-built part
// ("instanceMinCount", "instanceMaxCount", "policyTriggers"), written in
// ascending key order; `schedules`, when the user wants schedules, is written
// under "schedules" with the record's own fixed member order.
struct PolicyDraft {
  sdk::common::json::Value::Object members;
  std::optional<models::Schedules> schedules;
};

// Says yes or no to a trimmed answer; a validator that says no has already
// printed its complaint.
using StringValidator = std::function<bool(const std::string&)>;

// Asks `question` as it stands (no printf formatting, no translation) and
// returns the trimmed answer, empty for an empty line. The error is the
// console's reading error ("Could not read from input: " and the reason).
sdk::common::Result<std::string> askText(sdk::tarvenn::terminal::UI& ui, std::string question);

// A yes/no question (`question` as it stands). Yes for y/yes, no for n/no or
// an empty answer, in any case. Any other answer is the error "input must be
// 'y', 'n', 'yes' or 'no'", a reading error the console's error: both end
// the command.
sdk::common::Result<bool> confirm(sdk::tarvenn::terminal::UI& ui, std::string question);

// The instance-count questions; they explain a bad answer and ask again,
// and fail only when reading fails. The maximum is never below `min`.
sdk::common::Result<std::int64_t> getInstanceMinCount(sdk::tarvenn::terminal::UI& ui);
sdk::common::Result<std::int64_t> getInstanceMaxCount(sdk::tarvenn::terminal::UI& ui,
                                                      std::int64_t min);

// Asks the translated `question` followed by the prompt of the constraint
// string (default, bottom, top[, unit]) until the answer fits, and returns
// it; an empty answer gives the default when there is one. A malformed
// constraint string throws sdk::common::Abort.
sdk::common::Result<std::int64_t> getIntegerInput(sdk::tarvenn::terminal::UI& ui,
                                                  std::string_view question,
                                                  std::string_view constraintString);

// Asks `question` (already translated) until `validator` accepts the trimmed
// answer; without a validator the first answer is returned.
sdk::common::Result<std::string> getStringInput(sdk::tarvenn::terminal::UI& ui,
                                                std::string question,
                                                const StringValidator& validator = {});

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

// Asks whether schedules are wanted and, if so, sets `policy.schedules`.
// Fails with the first error of a question. Implemented with the schedule
// questions (schedules.cpp).
sdk::common::Status setSchedules(sdk::tarvenn::terminal::UI& ui, PolicyDraft& policy);

}  // namespace as::plugin::commands::create
