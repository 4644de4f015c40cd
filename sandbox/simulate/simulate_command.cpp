#include "sandbox/simulate/simulate_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sandbox/chart/chart_columns.h"
#include "sandbox/chart/svg_chart.h"
#include "sandbox/chart/terminal_chart.h"
#include "sandbox/check/check_command.h"
#include "sandbox/common/bounded_file.h"
#include "sandbox/common/command_line.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/workload.h"
#include "sandbox/engine/zone_clock.h"
#include "sandbox/policy/policy_file.h"
#include "sandbox/policy/scaling_policy.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr int64_t kMostHours = 24 * 366;

std::optional<std::string> writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  if (!out.flush()) return Visible(path, 200) + ": cannot be written: " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace

std::string SimulateUsage() {
  return R"(Usage: as-sandbox simulate POLICY.json [options]

Runs the sandbox's scaling engine on a policy without a server and shows what
the policy would do under a workload: a chart of the demand, the instance
count within its limits and the scaling events, and a summary. The policy is
checked the way policy-attach's service checks it.

Options:
  --workload FILE    demand from a CSV file (time, metric, demand) instead of
                     the built-in working day
  --hours N          length of the simulation, 1 to 8784 (default 24)
  --start TIMESTAMP  start, as 2025-01-15T08:00:00Z or 2025-01-15T08:00:00+0100
                     (default: N hours before now)
  --now MILLIS       the clock, in milliseconds since 1970, when --start is not given
  --svg FILE         also write the chart as SVG to FILE
  --json             print the scaling history as the service's history answer
  -h, --help         print this text
)";
}

std::expected<SimulateOptions, std::string> ParseSimulateOptions(
    const std::vector<std::string>& arguments) {
  SimulateOptions options;
  CommandLine line;
  line.Switch({"--help", "-h"}, &options.help);
  line.Switch({"--json"}, &options.json);
  line.Text({"--workload"}, &options.workloadPath);
  line.Text({"--svg"}, &options.svgPath);
  line.Integer({"--hours"}, &options.hours, 1, kMostHours);
  line.Valued({"--start"}, [&](const std::string& value) -> std::optional<std::string> {
    std::optional<int64_t> start = ParseTimestamp(value);
    if (!start) {
      return "must be a timestamp such as 2025-01-15T08:00:00Z or 2025-01-15T08:00:00+0100";
    }
    options.startMillis = *start * 1000;
    return std::nullopt;
  });
  AddNowOption(line, &options.nowMillis);
  if (std::optional<std::string> problem =
          ParseWithPolicyPath(line, arguments, &options.policyPath, &options.help)) {
    return std::unexpected(*problem);
  }
  return options;
}

std::expected<std::string, std::string> RunSimulate(const SimulateOptions& options, int width) {
  std::expected<json, std::string> document = ReadPolicyFile(options.policyPath);
  if (!document) return std::unexpected(document.error());
  const ScalingPolicy policy = ReadScalingPolicy(*document);

  Workload workload = Workload::BuiltIn();
  if (!options.workloadPath.empty()) {
    std::expected<Workload, std::string> read = Workload::ReadCsv(options.workloadPath);
    if (!read) return std::unexpected(read.error());
    workload = std::move(*read);
    for (std::size_t i = 0; i < policy.rules.size(); ++i) {
      if (!workload.Covers(policy.rules[i].metricType)) {
        return std::unexpected(Visible(options.workloadPath, 200) + ": no demand for " +
                               policy.rules[i].metricType + ", which policyTriggers[" +
                               std::to_string(i) + "] observes (add " + policy.rules[i].metricType +
                               " or * points)");
      }
    }
  }

  const int64_t now = NowMillis(options.nowMillis);
  SimulationWindow window;
  window.startMillis = options.startMillis.value_or(now - options.hours * 3600 * 1000);
  window.endMillis = window.startMillis + options.hours * 3600 * 1000;
  EngineSettings settings;
  settings.keepSamples = !options.json || !options.svgPath.empty();
  const Simulation simulation = Simulate(policy, workload, window, settings);

  ZoneClock clock(policy.hasSchedules ? policy.timezoneLabel : "UTC");
  ChartDescription chart;
  chart.title =
      "Simulation of " + Visible(options.policyPath, 200) + " under " +
      (workload.IsBuiltIn() ? "the built-in working day" : Visible(workload.Description(), 200)) +
      ": " + std::to_string(options.hours) + " hours from " +
      FormatLocal(window.startMillis / 1000, clock.OffsetSeconds(window.startMillis / 1000)) +
      " (" + Visible(clock.Name(), 100) + "), steps of " + std::to_string(window.stepSeconds) +
      " s";
  chart.demandLabel = "Demand (requests per second)" +
                      (policy.rules.empty() ? std::string()
                                            : ", as the " + policy.rules[0].metricType +
                                                  " rule sees it before sharing");
  // The name comes from the policy file: no control characters to the terminal.
  chart.zoneName = Visible(clock.Name(), 100);
  chart.stepSeconds = window.stepSeconds;
  chart.policyMaximum = policy.maxCount;
  if (!options.svgPath.empty()) {
    if (std::optional<std::string> problem =
            writeFile(options.svgPath, RenderSvgChart(simulation, chart, clock))) {
      return std::unexpected(*problem);
    }
  }
  if (options.json) {
    std::vector<HistoryRecord> records = simulation.records;
    std::reverse(records.begin(), records.end());  // newest first, as the service
    return HistoryAnswerJson(records, {}, window.endMillis) + "\n";
  }
  std::string out = RenderTerminalChart(simulation, chart, clock, width);
  if (!options.svgPath.empty())
    out += "\nSVG chart written to " + Visible(options.svgPath, 200) + "\n";
  return out;
}

}  // namespace sandbox
