#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// "2025-01-15T08:00:00Z" or "2025-01-15T08:00:00+0100" (t and z in either
// case): seconds since 1970 UTC, or none.
std::optional<int64_t> ParseTimestamp(std::string_view text);

// Seconds since 1970 as "2025-01-15 08:00" with the offset added, for
// people; `withSeconds` adds ":SS".
std::string FormatLocal(int64_t utcSeconds, int64_t offsetSeconds, bool withSeconds = false);

// `text` with control characters and bytes that are not printable ASCII
// written as \xNN, cut to `limit` bytes with "..." after it: safe to show
// text from a file in a message.
std::string Visible(std::string_view text, std::size_t limit = 60);

}  // namespace sandbox
