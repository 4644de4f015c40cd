#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/common/command_output.h"
#include "sandbox/engine/metric_model.h"

namespace sandbox {

// A time given on the command line: since 1970, or from the simulation's
// start.
struct TimePoint {
  int64_t millis = 0;
  bool fromStart = false;
};

// Which steps --explain and --explain-steps explain.
enum class ExplainSteps { kNone, kActions, kEvery };

// The command line of `as-sandbox simulate`.
struct SimulateOptions {
  std::string policyPath;
  std::string againstPath;   // empty: no comparison
  std::string workloadPath;  // empty: the built-in working day
  std::string svgPath;       // empty: no SVG
  std::string reportPath;    // empty: no report
  int64_t hours = 24;
  std::optional<int64_t> startMillis;  // none: `hours` before the clock
  std::optional<int64_t> nowMillis;    // fixed clock; none: real time
  int64_t instances = 2;               // the count when the policy takes over
  bool failures = true;                // some actions fail, as on the platform
  MetricModel model;
  bool check = false;  // judge the policy and the run: findings set the exit status
  bool json = false;
  bool help = false;
  // --explain [FROM[,TO]] (the steps that act) or --explain-steps (every
  // step), both ends included; none: from the start, to the end.
  ExplainSteps explain = ExplainSteps::kNone;
  std::optional<TimePoint> explainFrom;
  std::optional<TimePoint> explainTo;
};

// Parses the arguments after "simulate". The error is one line.
std::expected<SimulateOptions, std::string> ParseSimulateOptions(
    const std::vector<std::string>& arguments);

std::string SimulateUsage();

// Runs the engine on the policy file (and on the --against file, under the
// same workload) without a server: for standard output the chart for a
// terminal `width` columns wide, or with `json` the service's history
// answer, or with --explain the explanations (as text, or with `json` as
// JSON lines), and with `check` the findings; for standard error the
// warnings about the workload (a rule whose metric the workload has no
// demand for is never observed and never acts, as in the serving sandbox).
// Writes the SVG and the report files when they are asked for. The error
// is one line naming the file at fault.
std::expected<CommandOutput, std::string> RunSimulate(const SimulateOptions& options, int width);

}  // namespace sandbox
