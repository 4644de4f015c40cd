#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace sandbox {

// Checks a policy the way the service does before attaching it: positive
// instance counts with the maximum not below the minimum, known metric
// types, thresholds, steps and timings within the bounds of DefaultValues(),
// and well-formed schedules. Returns the one-sentence reason for the first
// fault found, or none for a policy the service accepts. Members the service
// does not know are left alone.
std::optional<std::string> ValidatePolicy(const nlohmann::json& policy);

// Whether a JSON text nests deeper than `limit`, judged on its brackets
// outside strings: keeps deeply nested documents away from recursive code.
bool NestsDeeperThan(const std::string& text, std::size_t limit);

// "hh:mm" or "h:mm" with an hour up to 23 and two minute digits: the minute
// of the day, or none.
std::optional<int> ParseTimeOfDay(const std::string& text);

// "YYYY-MM-DD" naming a day that exists: the days since 1970-01-01, or none.
std::optional<int64_t> ParseDate(const std::string& text);

}  // namespace sandbox
