#pragma once

#include <span>
#include <string_view>

namespace as::plugin::commands::create {

// One offset of the time-zone question: the key ("-03:00", "+05:45": sign,
// two hour digits, ":", two minute digits) and its labels in index order,
// each "(GMT " + key + ") " + zone name. A few labels end in one blank;
// it belongs to the label and is shown and saved with it.
struct TimeZoneOffset {
  std::string_view key;
  std::span<const std::string_view> labels;
};

// The whole table, keys in ascending offset order. Fixed at compile time.
std::span<const TimeZoneOffset> TimeZoneTable();

// The labels of `offsetKey`; empty when the table has no such key.
std::span<const std::string_view> TimeZonesAt(std::string_view offsetKey);

}  // namespace as::plugin::commands::create
