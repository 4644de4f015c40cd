#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/common/command_output.h"
#include "sandbox/engine/metric_model.h"

namespace sandbox {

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
};

// Parses the arguments after "simulate". The error is one line.
std::expected<SimulateOptions, std::string> ParseSimulateOptions(
    const std::vector<std::string>& arguments);

std::string SimulateUsage();

// Runs the engine on the policy file (and on the --against file, under the
// same workload) without a server: for standard output the chart for a
// terminal `width` columns wide, or with `json` the service's history
// answer, and with `check` the findings; for standard error the warnings
// about the workload. Writes the SVG and the report files when they are
// asked for. The error is one line naming the file at fault.
std::expected<CommandOutput, std::string> RunSimulate(const SimulateOptions& options, int width);

}  // namespace sandbox
