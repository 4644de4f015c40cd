#pragma once

#include <string>
#include <string_view>

namespace as::plugin::commands {

// How sentences name the metric types of scaling rules and history events.

// The translated label of `metricType`: "Memory", "Throughput",
// "JVMHeapUsage" (JVM Heap utilization) and "ResponseTime" (Response Time)
// have labels of their own; any other type is translated as it stands,
// which leaves it unchanged when no catalogue knows it.
std::string MetricLabel(std::string_view metricType);

// What follows a threshold of `metricType` directly: "%" for "Memory" and
// "HeapUsage", the translated " requests/s" for "Throughput" and " ms" for
// "ResponseTime" (each after a blank, or attached where the language writes
// units so: see i18n::UnitAfterNumber), nothing for any other type.
std::string MetricUnit(std::string_view metricType);

}  // namespace as::plugin::commands
