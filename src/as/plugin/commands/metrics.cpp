#include "as/plugin/commands/metrics.h"

#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/sentence.h"

namespace as::plugin::commands {

using i18n::T;

std::string MetricLabel(std::string_view metricType) {
  if (metricType == "JVMHeapUsage") return T("JVM Heap utilization");
  if (metricType == "ResponseTime") return T("Response Time");
  // "Memory" and "Throughput" are their own message ids, like any other type.
  return T(metricType);
}

std::string MetricUnit(std::string_view metricType) {
  if (metricType == "Memory" || metricType == "HeapUsage") return "%";
  if (metricType == "Throughput") return i18n::UnitAfterNumber(T(" requests/s"));
  // The service measures response times in milliseconds, as policy-create
  // asks for them.
  if (metricType == "ResponseTime") return i18n::UnitAfterNumber(T(" ms"));
  return "";
}

}  // namespace as::plugin::commands
