/*
 * Carries the check command from its arguments to its output. ParseCheckOptions registers handlers
 * on a CommandLine that write straight into a CheckOptions; RunCheck then reads the policy file,
 * has it judged and renders the findings as text or JSON. Problems travel as strings, and an empty
 * optional means success. The parsing helpers and renderers take what they need as arguments and
 * keep no state, so another command can share them.
 */
#include "sandbox/check/check_command.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "sandbox/common/text_layout.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/policy/policy_file.h"
#include "sandbox/policy/scaling_policy.h"

namespace sandbox {

using nlohmann::json;
using nlohmann::ordered_json;

// Expects *policyPath to be empty on entry, since that is how the handler tells a first file from
// a second. `help` is a pointer because the switch sets it during Parse; it is read only
// afterwards, so that --help works without a file.
std::optional<std::string> ParseWithPolicyPath(CommandLine& line,
                                               const std::vector<std::string>& arguments,
                                               std::string* policyPath, const bool* help) {
  line.Positional([policyPath](const std::string& value) -> std::optional<std::string> {
    if (!policyPath->empty()) return "one policy file only: " + Visible(value);
    *policyPath = value;
    return std::nullopt;
  });
  if (std::optional<std::string> problem = line.Parse(arguments)) return problem;
  if (policyPath->empty() && !*help) return "the policy file is missing";
  return std::nullopt;
}

void AddModelOption(CommandLine& line, MetricModel* model) {
  line.Valued({"--model"}, [model](const std::string& value) -> std::optional<std::string> {
    return SetMetricModel(*model, value);
  });
}

// An integer outside the range from 0 to kLatestMillis is refused like text that is no number, and
// *nowMillis then stays as it was.
void AddNowOption(CommandLine& line, std::optional<int64_t>* nowMillis) {
  line.Valued({"--now"}, [nowMillis](const std::string& value) -> std::optional<std::string> {
    std::optional<int64_t> now = ParseInteger(value, 0, kLatestMillis);
    if (!now) return "must be milliseconds since 1970";
    *nowMillis = *now;
    return std::nullopt;
  });
}

// Without a fixed time each call reads the clock anew, so a caller that needs one consistent now
// has to keep the result.
int64_t NowMillis(const std::optional<int64_t>& nowMillis) {
  return nowMillis.value_or(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count());
}

// The limit of 200 counts in this text is kMostCounts in policy_check.cpp and has to change with
// it.
std::string CheckUsage() {
  return R"(Usage: as-sandbox check POLICY.json [options]

Checks a policy without a workload and says what is wrong with it: rules
that undo each other, a rule that flaps on its own, thresholds the metric
never reaches, schedules that fix the count, overlap or are over, cool-downs
shorter than the statistic window, and scaling out too slowly. The policy
is first checked the way policy-attach's service checks it.

Rules are judged under the sandbox's metric model, which the simulator uses
too. With L the requests per second one instance serves:
  Throughput    L
  Memory        memory-at-rest + memory-per-request × L, at most 100 %
  JVMHeapUsage  heap-at-rest + heap-per-request × L, at most 100 %
  ResponseTime  response-at-rest / (1 - L / capacity), at most 10000 ms
Every steady demand is played at every count (up to 200 above each
minimum): a demand whose counts go round a cycle makes its rules flap.

Options:
  --model K=V,...   the model's constants, to calibrate it to an application:
                    memory-at-rest (%, default 20), memory-per-request (%,
                    0.6), heap-at-rest (%, 30), heap-per-request (%, 0.5),
                    response-at-rest (ms, 50), capacity (requests/s, 250)
  --now MILLIS      the clock, in milliseconds since 1970, which tells the
                    specific dates that are over (default: now)
  --json            the findings as JSON
  -h, --help        print this text

Exit status: 0 no finding, 3 findings, 1 the policy cannot be read or is
refused, 2 a bad command line.
)";
}

// The handlers hold addresses inside the local `options`, so parsing has to end before it is
// returned by value.
std::expected<CheckOptions, std::string> ParseCheckOptions(
    const std::vector<std::string>& arguments) {
  CheckOptions options;
  CommandLine line;
  line.Switch({"--help", "-h"}, &options.help);
  line.Switch({"--json"}, &options.json);
  AddModelOption(line, &options.model);
  AddNowOption(line, &options.nowMillis);
  if (std::optional<std::string> problem =
          ParseWithPolicyPath(line, arguments, &options.policyPath, &options.help)) {
    return std::unexpected(*problem);
  }
  return options;
}

std::string FindingsText(const std::string& name, const std::vector<Finding>& findings,
                         const MetricModel& model, int width) {
  const std::size_t columns = static_cast<std::size_t>(std::max(40, width));
  if (findings.empty()) {
    return WrapText(name + ": no findings under the sandbox's metric model.", columns);
  }
  std::string out = name + ": " + std::to_string(findings.size()) +
                    (findings.size() == 1 ? " finding" : " findings") + "\n";
  for (const Finding& finding : findings) {
    // The subject goes first unless the message starts with it.
    const std::string first = finding.subject.substr(0, finding.subject.find(','));
    // A subject can name two rules: of "policyTriggers[0], policyTriggers[1]" only the part before
    // the comma is compared. A message opening with policyTriggers[0] gets no lead; one opening
    // with a metric's name gets the whole subject.
    const std::string lead = finding.message.starts_with(first) ? "" : finding.subject + ": ";
    out += "\n" + WrapText("- " + lead + finding.message, columns, 2);
  }
  std::string constants = model.Describe();
  // Puts a space after each comma, so "a=1,b=2" becomes "a=1, b=2". The search resumes two places
  // on, past the space just inserted.
  for (std::size_t comma = constants.find(','); comma != std::string::npos;
       comma = constants.find(',', comma + 2)) {
    constants.insert(comma + 1, " ");
  }
  out += "\n" + WrapText("Judged under the sandbox's metric model: " + constants + ".", columns);
  return out;
}

ordered_json FindingsJson(const std::vector<Finding>& findings) {
  // Starting from array() makes an empty list print as [], where a default-constructed value would
  // print null.
  ordered_json list = ordered_json::array();
  for (const Finding& finding : findings) {
    list.push_back(
        {{"kind", finding.kind}, {"subject", finding.subject}, {"message", finding.message}});
  }
  return list;
}

ordered_json ModelJson(const MetricModel& model) {
  ordered_json constants = ordered_json::object();
  for (const auto& [key, value] : model.Constants()) constants[key] = value;
  return constants;
}

std::expected<CommandOutput, std::string> RunCheck(const CheckOptions& options, int width) {
  std::expected<json, std::string> document = ReadPolicyFile(options.policyPath);
  if (!document) return std::unexpected(document.error());
  // The checker keeps references to the policy and the model. The temporary policy lives to the
  // end of this statement, and the findings own their strings.
  const std::vector<Finding> findings =
      CheckPolicy(ReadScalingPolicy(*document), options.model, NowMillis(options.nowMillis));
  CommandOutput output;
  output.findings = !findings.empty();
  const std::string name = Visible(options.policyPath, 200);
  if (options.json) {
    ordered_json report = {{"policy", options.policyPath},
                           {"model", ModelJson(options.model)},
                           {"findings", FindingsJson(findings)}};
    // A path may hold bytes that are not UTF-8, on which the default error handler throws;
    // `replace` substitutes them instead.
    output.out = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  } else {
    output.out = FindingsText(name, findings, options.model, width);
  }
  return output;
}

}  // namespace sandbox
