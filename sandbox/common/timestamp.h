#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// The latest instant a clock or a simulation of the sandbox may reach,
// 9999-12-31T23:59:59.999Z in milliseconds since 1970: dates stay four
// digits long and time zones stay within what tzdata describes.
inline constexpr int64_t kLatestMillis = 253402300799999;

// "2025-01-15T08:00:00Z" or "2025-01-15T08:00:00+0100" (t and z in either
// case): seconds since 1970 UTC, or none.
std::optional<int64_t> ParseTimestamp(std::string_view text);

// Seconds since 1970 as "2025-01-15 08:00" with the offset added, for
// people; `withSeconds` adds ":SS".
std::string FormatLocal(int64_t utcSeconds, int64_t offsetSeconds, bool withSeconds = false);

}  // namespace sandbox
