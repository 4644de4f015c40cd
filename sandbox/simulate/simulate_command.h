#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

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
  std::string workloadPath;  // empty: the built-in working day
  std::string svgPath;       // empty: no SVG
  int64_t hours = 24;
  std::optional<int64_t> startMillis;  // none: `hours` before the clock
  std::optional<int64_t> nowMillis;    // fixed clock; none: real time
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

// What a simulation prints.
struct SimulateOutput {
  std::string text;                   // for standard output
  std::vector<std::string> warnings;  // one line each, for standard error
};

// Runs the engine on the policy file without a server: the text for
// standard output (the chart for a terminal `width` columns wide, or with
// `json` the service's history answer; with --explain the explanations, as
// text or with `json` as JSON lines), after writing the SVG file when one is
// asked for. A rule whose metric the workload has no demand for is never
// observed and never acts, as in the serving sandbox: a warning says so.
// The error is one line naming the file at fault.
std::expected<SimulateOutput, std::string> RunSimulate(const SimulateOptions& options, int width);

}  // namespace sandbox
