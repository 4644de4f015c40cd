#include "sandbox/simulate/simulate_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sandbox/chart/chart_columns.h"
#include "sandbox/chart/svg_chart.h"
#include "sandbox/chart/terminal_chart.h"
#include "sandbox/common/bounded_file.h"
#include "sandbox/common/command_line.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/workload.h"
#include "sandbox/engine/zone_clock.h"
#include "sandbox/policy/policy_validation.h"
#include "sandbox/policy/scaling_policy.h"
#include "sandbox/simulate/explanation.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr std::size_t kLargestPolicy = 1 << 20;
constexpr std::size_t kDeepestPolicy = 32;
constexpr int64_t kMostHours = 24 * 366;
constexpr int64_t kHourMillis = 3600 * 1000;

// The policy file as the service would take it: JSON it accepts.
std::expected<json, std::string> readPolicy(const std::string& path) {
  std::expected<std::string, FileReadError> text = ReadBoundedFile(path, kLargestPolicy);
  if (!text) return std::unexpected(text.error().message);
  const std::string name = Visible(path, 200);
  if (NestsDeeperThan(*text, kDeepestPolicy)) {
    return std::unexpected(name + ": nested too deeply");
  }
  json policy;
  try {
    policy = json::parse(*text);
  } catch (const json::parse_error& error) {
    const std::size_t end =
        std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text->size());
    const std::size_t line =
        1 + static_cast<std::size_t>(
                std::count(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    const std::size_t lineStart = text->rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t column =
        end - (lineStart == std::string::npos || end == 0 ? 0 : lineStart + 1) + 1;
    return std::unexpected(name + ": not valid JSON (line " + std::to_string(line) + ", column " +
                           std::to_string(column) + ")");
  }
  if (std::optional<std::string> fault = ValidatePolicy(policy)) {
    return std::unexpected(name + ": " + *fault);
  }
  return policy;
}

// "2025-01-15T08:00:00Z", or an offset from the start as workload files
// write it ("90m", "1.5h").
std::optional<TimePoint> parseTimePoint(std::string_view text) {
  if (std::optional<int64_t> stamp = ParseTimestamp(text)) return TimePoint{*stamp * 1000, false};
  std::optional<double> seconds = ParseOffset(text);
  if (!seconds || *seconds > static_cast<double>(kMostHours * 3600)) return std::nullopt;
  return TimePoint{std::llround(*seconds * 1000), true};
}

// FROM[,TO]: the range of --explain.
std::optional<std::pair<TimePoint, std::optional<TimePoint>>> parseRange(std::string_view text) {
  const std::size_t comma = text.find(',');
  std::optional<TimePoint> from = parseTimePoint(text.substr(0, comma));
  if (!from) return std::nullopt;
  if (comma == std::string_view::npos) return std::pair{*from, std::optional<TimePoint>()};
  std::optional<TimePoint> to = parseTimePoint(text.substr(comma + 1));
  if (!to) return std::nullopt;
  return std::pair{*from, to};
}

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
  --explain [FROM[,TO]]
                     instead of the chart, why each action between FROM and TO
                     (both included; default: the whole simulation) was taken:
                     each rule's window average against its thresholds, how
                     long its breach lasted, the cool-downs left, the limits in
                     force and where they come from, the step asked and the
                     step given after clamping, a failure's code and meaning;
                     FROM and TO are timestamps or offsets from the start such
                     as 90m, 2h or 1d; with --json, one JSON object per line
  --explain-steps [FROM[,TO]]
                     the same for every step, acting or not
  -h, --help         print this text
)";
}

std::expected<SimulateOptions, std::string> ParseSimulateOptions(
    const std::vector<std::string>& arguments) {
  SimulateOptions options;
  bool explainGiven[2] = {false, false};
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
  line.Valued({"--now"}, [&](const std::string& value) -> std::optional<std::string> {
    std::optional<int64_t> now = ParseInteger(value, 0, kLatestMillis);
    if (!now) return "must be milliseconds since 1970";
    options.nowMillis = *now;
    return std::nullopt;
  });
  for (const auto& [name, steps] : {std::pair{"--explain", ExplainSteps::kActions},
                                    {"--explain-steps", ExplainSteps::kEvery}}) {
    line.OptionalValue(
        {name}, &explainGiven[steps == ExplainSteps::kEvery],
        [](const std::string& value) { return parseRange(value).has_value(); },
        [&options](const std::string& value) -> std::optional<std::string> {
          std::optional<std::pair<TimePoint, std::optional<TimePoint>>> range = parseRange(value);
          if (!range) {
            return "must be FROM[,TO], each a timestamp such as 2025-01-15T08:00:00Z or an "
                   "offset from the start such as 90m, 2h or 1d";
          }
          options.explainFrom = range->first;
          options.explainTo = range->second;
          return std::nullopt;
        });
  }
  line.Positional([&](const std::string& value) -> std::optional<std::string> {
    if (!options.policyPath.empty()) return "one policy file only: " + Visible(value);
    options.policyPath = value;
    return std::nullopt;
  });
  if (std::optional<std::string> problem = line.Parse(arguments)) return std::unexpected(*problem);
  if (options.policyPath.empty() && !options.help) {
    return std::unexpected("the policy file is missing");
  }
  if (explainGiven[1]) {
    options.explain = ExplainSteps::kEvery;
  } else if (explainGiven[0]) {
    options.explain = ExplainSteps::kActions;
  }
  if (options.startMillis &&
      *options.startMillis > kLatestMillis + 1 - options.hours * kHourMillis) {
    return std::unexpected("--start and --hours must end the simulation by 9999-12-31T23:59:59Z");
  }
  return options;
}

std::expected<SimulateOutput, std::string> RunSimulate(const SimulateOptions& options, int width) {
  std::expected<json, std::string> document = readPolicy(options.policyPath);
  if (!document) return std::unexpected(document.error());
  const ScalingPolicy policy = ReadScalingPolicy(*document);
  SimulateOutput output;

  Workload workload = Workload::BuiltIn();
  if (!options.workloadPath.empty()) {
    std::expected<Workload, std::string> read = Workload::ReadCsv(options.workloadPath);
    if (!read) return std::unexpected(read.error());
    workload = std::move(*read);
    for (std::size_t i = 0; i < policy.rules.size(); ++i) {
      const std::string metric = Visible(policy.rules[i].metricType, 40);
      if (!workload.Covers(policy.rules[i].metricType)) {
        output.warnings.push_back(Visible(options.workloadPath, 200) + ": no demand for " + metric +
                                  ", which policyTriggers[" + std::to_string(i) +
                                  "] observes: that rule never acts (add " + metric +
                                  " or * points)");
      }
    }
  }

  const int64_t now =
      options.nowMillis.value_or(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  SimulationWindow window;
  window.startMillis = options.startMillis.value_or(now - options.hours * kHourMillis);
  window.endMillis = window.startMillis + options.hours * kHourMillis;
  ZoneClock clock(policy.hasSchedules ? policy.timezoneLabel : "UTC");
  EngineSettings settings;
  settings.keepSamples =
      !options.svgPath.empty() || (!options.json && options.explain == ExplainSteps::kNone);
  ExplanationWriter explanations(policy, clock, options.json);
  if (options.explain != ExplainSteps::kNone) {
    auto resolve = [&](const TimePoint& point) {
      return point.fromStart ? window.startMillis + point.millis : point.millis;
    };
    settings.explain = &explanations;
    settings.explainEveryStep = options.explain == ExplainSteps::kEvery;
    if (options.explainFrom) settings.explainFromMillis = resolve(*options.explainFrom);
    if (options.explainTo) settings.explainToMillis = resolve(*options.explainTo);
  }
  const Simulation simulation = Simulate(policy, workload, window, settings);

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
                                            : ", as the " + Visible(simulation.demandMetric, 40) +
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
  if (options.explain != ExplainSteps::kNone) {
    if (!options.json) {
      output.text = (options.explain == ExplainSteps::kEvery ? "Every step" : "Every action") +
                    std::string(" explained, in the local time of ") + chart.zoneName + ":\n\n";
      if (explanations.Steps() == 0) output.text += "(none in the range)\n";
    }
    output.text += explanations.Text();
  } else if (options.json) {
    std::vector<HistoryRecord> records = simulation.records;
    std::reverse(records.begin(), records.end());  // newest first, as the service
    output.text = HistoryAnswerJson(records, {}, window.endMillis) + "\n";
  } else {
    output.text = RenderTerminalChart(simulation, chart, clock, width);
  }
  if (!options.svgPath.empty() && !options.json) {
    output.text += "\nSVG chart written to " + Visible(options.svgPath, 200) + "\n";
  }
  return output;
}

}  // namespace sandbox
