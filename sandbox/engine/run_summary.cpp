/*
 * Turns the figures of a finished run into lines of text for people. It does not count anything
 * from the run itself: it formats the totals in the summary, derives percentages through one
 * guarded helper, and lists the first reversals with times shifted by the clock's offset. The
 * order of the lines is fixed by the order in which they are pushed.
 */
#include "sandbox/engine/run_summary.h"

#include <algorithm>
#include <cstdio>

#include "sandbox/common/timestamp.h"

namespace sandbox {
namespace {

constexpr std::size_t kReversalsListed = 5;

double percentOf(double part, double whole) {
  // A run of no length has a whole of 0 and reports 0 % instead of dividing by zero; the clamp
  // holds the other results within 0 to 100.
  return whole <= 0 ? 0 : std::clamp(100.0 * part / whole, 0.0, 100.0);
}

std::string ruleName(const SimulationSummary& summary, std::size_t rule) {
  std::string name = "policyTriggers[" + std::to_string(rule) + "]";
  // An index without a recorded metric still gets a usable name, just "policyTriggers[N]".
  if (rule < summary.ruleMetrics.size()) name += " " + summary.ruleMetrics[rule];
  return name;
}

}  // namespace

double SimulationSummary::CostPercent() const {
  return percentOf(instanceHours, fixedMaximumHours);
}

// Smaller units are dropped, not rounded: 7800 gives "2h 10m", 119 gives "1m", and 3600 gives "1h
// 0m".
std::string HumanDuration(int64_t seconds) {
  const int64_t hours = seconds / 3600;
  const int64_t minutes = seconds % 3600 / 60;
  if (hours > 0) return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
  if (minutes > 0) return std::to_string(minutes) + "m";
  return std::to_string(seconds) + "s";
}

std::vector<std::string> SummaryLines(const SimulationSummary& summary, ZoneClock& clock) {
  char line[300];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line,
                "Actions: %lld (%lld out, %lld in, %lld by schedules or limits); %lld failed, "
                "%lld in progress",
                static_cast<long long>(summary.actions), static_cast<long long>(summary.scaledOut),
                static_cast<long long>(summary.scaledIn), static_cast<long long>(summary.byLimits),
                static_cast<long long>(summary.failed), static_cast<long long>(summary.inProgress));
  lines.push_back(line);

  const std::size_t reversals = summary.reversals.size();
  if (reversals == 0) {
    lines.push_back("Flapping: no reversal within two cool-downs");
  } else {
    lines.push_back("Flapping: " + std::to_string(reversals) +
                    (reversals == 1 ? " reversal" : " reversals") + " within two cool-downs");
    auto local = [&](int64_t millis) {
      // Rounds down for times before 1970 as well: -1 ms belongs to second -1, where plain
      // division would give 0.
      const int64_t seconds = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
      // The offset is looked up for each instant, since two actions may lie on either side of a
      // clock change.
      return FormatLocal(seconds, clock.OffsetSeconds(seconds), true);
    };
    for (std::size_t i = 0; i < std::min(reversals, kReversalsListed); ++i) {
      const Reversal& reversal = summary.reversals[i];
      // substr(11) cuts the date and its blank, so the second action shows only its time:
      // "2025-01-15 08:00:00" becomes "08:00:00". Its direction is the opposite of the first, so
      // one flag serves both.
      lines.push_back(
          "  " + local(reversal.firstMillis) + (reversal.firstOut ? " out" : " in") + " by " +
          ruleName(summary, reversal.firstRule) + ", " + local(reversal.secondMillis).substr(11) +
          (reversal.firstOut ? " in" : " out") + " by " + ruleName(summary, reversal.secondRule));
    }
    // With seven reversals, five are listed and this line says "and 2 more".
    if (reversals > kReversalsListed) {
      lines.push_back("  and " + std::to_string(reversals - kReversalsListed) + " more");
    }
  }

  const double seconds = static_cast<double>(summary.seconds);
  // The strings from HumanDuration are temporaries that live until the end of this statement, so
  // their c_str() pointers hold during the call but must not be kept.
  std::snprintf(line, sizeof line, "At the maximum: %s of %s (%.1f %%)",
                HumanDuration(summary.secondsAtMaximum).c_str(),
                HumanDuration(summary.seconds).c_str(),
                percentOf(static_cast<double>(summary.secondsAtMaximum), seconds));
  lines.push_back(line);
  std::snprintf(line, sizeof line,
                "Under-provisioned, at the maximum and still breaching upward: %s (%.1f %%)",
                HumanDuration(summary.secondsUnderProvisioned).c_str(),
                percentOf(static_cast<double>(summary.secondsUnderProvisioned), seconds));
  lines.push_back(line);
  std::snprintf(line, sizeof line,
                "Instance-hours: %.1f, against %.1f at a fixed %lld instances, the largest "
                "maximum in force (%.1f %%)",
                summary.instanceHours, summary.fixedMaximumHours,
                static_cast<long long>(summary.largestMaximum), summary.CostPercent());
  lines.push_back(line);
  return lines;
}

}  // namespace sandbox
