#pragma once

// The questions of policy-create. Every question reads through the UI it is
// given and prints its own complaints there; a question fails only when
// reading fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sdk/common/error.h"

namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands::create {

// Says yes or no to a trimmed answer; a validator that says no has already
// printed its complaint.
using StringValidator = std::function<bool(const std::string&)>;

// Asks `question` as it stands (no printf formatting, no translation) and
// returns the trimmed answer, empty for an empty line. The error is the
// console's reading error ("Could not read from input: " and the reason).
sdk::common::Result<std::string> askText(sdk::tarvenn::terminal::UI& ui, std::string question);

// A yes/no question (`question` as it stands). Yes for y/yes, no for n/no or
// an empty answer, in any case. Any other answer gets the console's
// complaint in the failure colour and the question again, so a typo costs
// none of the answers given so far. Fails only with the console's reading
// error.
sdk::common::Result<bool> confirm(sdk::tarvenn::terminal::UI& ui, std::string question);

// The instance-count questions; they explain a bad answer and ask again.
// The maximum is never below `min`.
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

}  // namespace as::plugin::commands::create
