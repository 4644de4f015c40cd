#include "sandbox/engine/run_summary.h"

#include <cstdio>

namespace sandbox {

SimulationSummary Summarize(const Simulation& simulation, int64_t stepSeconds,
                            int64_t policyMaximum) {
  SimulationSummary summary;
  summary.policyMaximum = policyMaximum;
  for (const HistoryRecord& record : simulation.records) {
    ++summary.actions;
    if (record.status == "FAILED") ++summary.failed;
    if (record.status == "REALIZING") ++summary.inProgress;
    if (!record.scheduleType.empty() || record.trigger.triggerType == "PolicyChange") {
      ++summary.byLimits;
    } else if (record.trigger.thresholdType == "upper") {
      ++summary.scaledOut;
    } else {
      ++summary.scaledIn;
    }
  }
  for (const SimulationSample& sample : simulation.samples) {
    summary.seconds += stepSeconds;
    if (sample.instances >= sample.maxCount) summary.secondsAtMaximum += stepSeconds;
    summary.instanceHours += static_cast<double>(sample.instances * stepSeconds) / 3600;
  }
  summary.fixedMaximumHours =
      static_cast<double>(policyMaximum) * static_cast<double>(summary.seconds) / 3600;
  return summary;
}

std::string HumanDuration(int64_t seconds) {
  const int64_t hours = seconds / 3600;
  const int64_t minutes = seconds % 3600 / 60;
  if (hours > 0) return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
  if (minutes > 0) return std::to_string(minutes) + "m";
  return std::to_string(seconds) + "s";
}

std::vector<std::string> SummaryLines(const SimulationSummary& summary) {
  char line[200];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line,
                "Actions: %d (%d out, %d in, %d by schedules or limits); %d failed, %d in progress",
                summary.actions, summary.scaledOut, summary.scaledIn, summary.byLimits,
                summary.failed, summary.inProgress);
  lines.push_back(line);
  const double share = summary.seconds == 0
                           ? 0
                           : 100.0 * static_cast<double>(summary.secondsAtMaximum) /
                                 static_cast<double>(summary.seconds);
  std::snprintf(line, sizeof line, "At the maximum: %s of %s (%.1f %%)",
                HumanDuration(summary.secondsAtMaximum).c_str(),
                HumanDuration(summary.seconds).c_str(), share);
  lines.push_back(line);
  const double saving = summary.fixedMaximumHours == 0
                            ? 0
                            : 100.0 * summary.instanceHours / summary.fixedMaximumHours;
  std::snprintf(line, sizeof line,
                "Instance-hours: %.1f, against %.1f at a fixed %lld instances (%.1f %%)",
                summary.instanceHours, summary.fixedMaximumHours,
                static_cast<long long>(summary.policyMaximum), saving);
  lines.push_back(line);
  return lines;
}

}  // namespace sandbox
