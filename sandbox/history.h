#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>

namespace sandbox {

// The scaling history of an application whose policy `policy` (already
// validated) was attached at `anchorMillis`: a list of history records, newest
// first, all starting before the anchor. The same policy and anchor always
// give the same records: one action forced by the instance limits
// (PolicyChange), a scale-out and a scale-in per scaling rule, a failed
// scale-out, one action still in progress (end time 0), and the latest
// occurrence of each recurring schedule and of each specific date that began
// before the anchor.
nlohmann::json GenerateHistory(const nlohmann::json& policy, int64_t anchorMillis);

// The UTC offset in minutes named by a time-zone label such as
// "(GMT +05:30) Asia/Kolkata"; 0 when the label names none.
int TimezoneOffsetMinutes(const nlohmann::json& label);

}  // namespace sandbox
