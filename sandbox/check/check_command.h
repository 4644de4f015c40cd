#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/check/policy_check.h"
#include "sandbox/common/command_line.h"
#include "sandbox/common/command_output.h"
#include "sandbox/engine/metric_model.h"

namespace sandbox {

// The command line of `as-sandbox check`.
struct CheckOptions {
  std::string policyPath;
  MetricModel model;
  std::optional<int64_t> nowMillis;  // fixed clock; none: real time
  bool json = false;
  bool help = false;
};

// Parses the arguments after "check". The error is one line.
std::expected<CheckOptions, std::string> ParseCheckOptions(
    const std::vector<std::string>& arguments);

std::string CheckUsage();

// Checks the policy file: the findings as text for a terminal `width`
// columns wide (or as JSON), `findings` set when there are any. The error
// is one line naming the file at fault.
std::expected<CommandOutput, std::string> RunCheck(const CheckOptions& options, int width);

// Parses `arguments` with `line` and the one positional argument, the
// policy file, into `policyPath`: the error names a second file, or the
// missing one unless `help` was asked for.
std::optional<std::string> ParseWithPolicyPath(CommandLine& line,
                                               const std::vector<std::string>& arguments,
                                               std::string* policyPath, const bool* help);

// The options check and simulate share: --model and --now.
void AddModelOption(CommandLine& line, MetricModel* model);
void AddNowOption(CommandLine& line, std::optional<int64_t>* nowMillis);

// The clock: `nowMillis`, else the real time, in milliseconds since 1970.
int64_t NowMillis(const std::optional<int64_t>& nowMillis);

// Findings for a person: a heading naming `name`, then one paragraph per
// finding, wrapped to `width` columns, and the model they were judged by.
std::string FindingsText(const std::string& name, const std::vector<Finding>& findings,
                         const MetricModel& model, int width);

// The model's constants as a JSON object, as --model names them.
nlohmann::ordered_json ModelJson(const MetricModel& model);

// The findings as a JSON array of {"kind", "subject", "message"}.
nlohmann::ordered_json FindingsJson(const std::vector<Finding>& findings);

}  // namespace sandbox
