#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace sdk::common::types {

// The machine's local time zone: TZ, or the system's zone file when TZ is
// not set. It is read once, when a LocalZone is made, so that showing many
// instants in local time costs no look at the environment or the zone file
// for each of them. Make a new one to pick up a changed TZ.
class LocalZone {
 public:
  LocalZone();

  // The local calendar fields of `seconds` since 1970-01-01 00:00 UTC, or
  // nothing when the C library cannot express them.
  std::optional<std::tm> Fields(std::int64_t seconds) const;
};

}  // namespace sdk::common::types
