#pragma once

// The schedule questions of policy-create.

#include <optional>
#include <string>
#include <string_view>

#include "as/plugin/commands/create/policy_draft.h"
#include "as/plugin/models/policy.h"
#include "sdk/common/error.h"

namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands::create {

// Asks whether schedules are wanted and, if so, sets `policy.schedules`.
// Fails with the first error of a question.
sdk::common::Status setSchedules(sdk::tarvenn::terminal::UI& ui, PolicyDraft& policy);

// The offset key ("+05:30") of a typed offset ([+/-]h:mm or [+/-]hh:mm).
// A refused text fails with the message id of its complaint, untranslated:
// "Incorrect input." for the wrong form, or the hour (-12 to 14) or minute
// (0 to 59) complaint. The hours are read as an integer, so -0:30 gives
// +00:30. Whether the table has the key is not checked here.
sdk::common::Result<std::string> offsetKey(std::string_view answer);

// The compact JSON list of the days in a repeat-on answer ("1, 3 ,4" gives
// ["1","3","4"]): one to seven digits from 1 to 7 separated by commas with
// optional white space around them, in the order typed, repetitions kept.
// None for any other text.
std::optional<std::string> repeatOnDays(std::string_view answer);

// Asks the offset until it names a key of the time-zone table, prints that
// key's labels with their indexes and asks the index until it is valid.
// Returns a block whose Timezone is the chosen label.
sdk::common::Result<models::Schedules> setTimezone(sdk::tarvenn::terminal::UI& ui);

// Offers recurring schedules and, when accepted, sets the block's list to
// the schedules given; declined, the list is left as it is.
sdk::common::Status setRecurringSchedules(sdk::tarvenn::terminal::UI& ui,
                                          models::Schedules& schedules);

// Offers specific dates, like setRecurringSchedules. When the start is not
// before the end, the end date and then the end time are asked again; the
// start stays.
sdk::common::Status setSpecificDates(sdk::tarvenn::terminal::UI& ui, models::Schedules& schedules);

// Asks the days of a recurring schedule until the answer fits and stores
// them in `record.RepeatOn` as compact JSON.
sdk::common::Status setRepeatOn(sdk::tarvenn::terminal::UI& ui, models::RecurringSchedule& record);

}  // namespace as::plugin::commands::create
