#include "sdk/common/types/local_zone.h"

#include <limits>

namespace sdk::common::types {

// tzset reads TZ and, without it, checks the zone file; localtime_r then
// converts with what it read and looks at neither again.
LocalZone::LocalZone() { tzset(); }

std::optional<std::tm> LocalZone::Fields(std::int64_t seconds) const {
  if constexpr (sizeof(std::time_t) < sizeof(std::int64_t)) {
    if (seconds < std::numeric_limits<std::time_t>::min() ||
        seconds > std::numeric_limits<std::time_t>::max()) {
      return std::nullopt;
    }
  }
  const auto time = static_cast<std::time_t>(seconds);
  std::tm fields{};
  if (localtime_r(&time, &fields) == nullptr) return std::nullopt;
  return fields;
}

}  // namespace sdk::common::types
