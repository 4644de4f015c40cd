#pragma once

#include <optional>

#include "as/plugin/models/policy.h"
#include "sdk/common/json/value.h"

namespace as::plugin::commands::create {

// The policy that policy-create builds. `members` holds the map-built part
// ("instanceMinCount", "instanceMaxCount", "policyTriggers"), written in
// ascending key order; `schedules`, when the user wants schedules, is written
// under "schedules" with the record's own fixed member order.
struct PolicyDraft {
  sdk::common::json::Value::Object members;
  std::optional<models::Schedules> schedules;
};

}  // namespace as::plugin::commands::create
