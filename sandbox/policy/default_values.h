#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// The service's default values and bounds for new policies: one value
// constraint with its constraint strings ("30,1,100,%": default, lowest,
// highest, unit; "x" where there is no bound) and the application types with
// their metric types.
const nlohmann::json& DefaultValues();

// The bounds of a constraint string; none where the string has "x" or no
// integer.
struct Bounds {
  std::optional<int64_t> lowest;
  std::optional<int64_t> highest;
};
Bounds ParseBounds(std::string_view constraint);

// Whether `metricType` is offered for any application type.
bool IsKnownMetricType(std::string_view metricType);

}  // namespace sandbox
