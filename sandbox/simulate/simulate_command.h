#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// The command line of `as-sandbox simulate`.
struct SimulateOptions {
  std::string policyPath;
  std::string workloadPath;  // empty: the built-in working day
  std::string svgPath;       // empty: no SVG
  int64_t hours = 24;
  std::optional<int64_t> startMillis;  // none: `hours` before the clock
  std::optional<int64_t> nowMillis;    // fixed clock; none: real time
  bool json = false;
  bool help = false;
};

// Parses the arguments after "simulate". The error is one line.
std::expected<SimulateOptions, std::string> ParseSimulateOptions(
    const std::vector<std::string>& arguments);

std::string SimulateUsage();

// Runs the engine on the policy file without a server: the text for
// standard output (the chart for a terminal `width` columns wide, or with
// `json` the service's history answer), after writing the SVG file when one
// is asked for. The error is one line naming the file at fault.
std::expected<std::string, std::string> RunSimulate(const SimulateOptions& options, int width);

}  // namespace sandbox
