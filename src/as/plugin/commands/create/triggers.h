#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "as/plugin/commands/create/policy_draft.h"
#include "as/plugin/models/default_values.h"
#include "sdk/common/error.h"

namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands::create {

// Reads the service's default values for scaling rules.
using DefaultValuesSource = std::function<sdk::common::Result<models::DefaultValues>()>;

// Asks for one or more scaling rules and stores their list under
// "policyTriggers". The defaults are read once, after the heading; `max` is
// the maximum instance count already given. Fails with the first error of
// a question or of `readDefaults`, and when the defaults offer nothing to
// choose from (no rule constraints, no application types, no metrics).
sdk::common::Status setPolicyTriggers(sdk::tarvenn::terminal::UI& ui,
                                      const DefaultValuesSource& readDefaults, PolicyDraft& policy,
                                      std::int64_t max);

// The upper-threshold question, with the service's constraint moved above
// `lower`: no default when `lower` reaches it, bottom `lower` + 1 (or the
// top, when that is smaller).
sdk::common::Result<std::int64_t> getUpperThreshold(sdk::tarvenn::terminal::UI& ui,
                                                    std::int64_t lower,
                                                    std::string_view constraintString);

// The constraint string of an instance step count for a maximum of `max`:
// a top of "x" becomes `max` - 1 and the unit "instance(s)/percent" becomes
// "instance(s)".
std::string stepCountConstraint(std::int64_t max, std::string_view constraintString);

}  // namespace as::plugin::commands::create
