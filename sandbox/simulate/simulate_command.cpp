/*
 * Runs one policy, or two for comparison, through the scaling engine and turns the outcome into a
 * chart, a report, explanations or a history. ParseSimulateOptions fills the options and refuses
 * combinations that the output cannot hold; RunSimulate takes them, reads the policies and the
 * workload, runs the engine per policy, writes the files asked for and returns the text for both
 * output streams. StepFeed passes the steps on while the engine runs, so charts and series must
 * exist before a run and are rendered after it. Their lists run parallel to the list of runs, the
 * main policy first.
 */
#include "sandbox/simulate/simulate_command.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "sandbox/chart/chart_data.h"
#include "sandbox/chart/svg_chart.h"
#include "sandbox/chart/terminal_chart.h"
#include "sandbox/check/check_command.h"
#include "sandbox/check/policy_check.h"
#include "sandbox/common/command_line.h"
#include "sandbox/common/text_layout.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/engine/run_summary.h"
#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/workload.h"
#include "sandbox/engine/zone_clock.h"
#include "sandbox/policy/policy_file.h"
#include "sandbox/policy/scaling_policy.h"
#include "sandbox/simulate/explanation.h"
#include "sandbox/simulate/run_report.h"

namespace sandbox {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// 8784 hours, a leap year. It bounds --hours and also the offsets parseTimePoint accepts.
constexpr int64_t kMostHours = 24 * 366;
constexpr int64_t kHourMillis = 3600 * 1000;
constexpr int64_t kMostInstances = 1000000000;
constexpr double kNoAverage = std::numeric_limits<double>::quiet_NaN();

// "2025-01-15T08:00:00Z", or an offset from the start as workload files
// write it ("90m", "1.5h").
std::optional<TimePoint> parseTimePoint(std::string_view text) {
  // A timestamp is tried first and is absolute, which the false records; ParseTimestamp gives
  // seconds, while TimePoint holds milliseconds.
  if (std::optional<int64_t> stamp = ParseTimestamp(text)) return TimePoint{*stamp * 1000, false};
  std::optional<double> seconds = ParseOffset(text);
  // An offset beyond the longest possible simulation is refused, which also keeps the rounding
  // below far from the limits of int64_t.
  if (!seconds || *seconds > static_cast<double>(kMostHours * 3600)) return std::nullopt;
  // "1.5h" is 5400 seconds and becomes 5400000. The true marks it as counted from the start, which
  // is not known yet while options are parsed; RunSimulate adds it later.
  return TimePoint{std::llround(*seconds * 1000), true};
}

// FROM[,TO]: the range of --explain.
std::optional<std::pair<TimePoint, std::optional<TimePoint>>> parseRange(std::string_view text) {
  // Without a comma this is npos, and substr(0, npos) below takes the whole text as FROM.
  const std::size_t comma = text.find(',');
  std::optional<TimePoint> from = parseTimePoint(text.substr(0, comma));
  if (!from) return std::nullopt;
  // The empty second part means that no end was given, which differs from an end that cannot be
  // read: that one refuses the whole range.
  if (comma == std::string_view::npos) return std::pair{*from, std::optional<TimePoint>()};
  std::optional<TimePoint> to = parseTimePoint(text.substr(comma + 1));
  if (!to) return std::nullopt;
  return std::pair{*from, to};
}

// Returns the problem as text, or nothing on success. An existing file is replaced.
std::optional<std::string> writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  // Short texts may sit in the stream's buffer until now, so the result is judged after the flush.
  // A file that could not be opened is reported here too, as the stream is then still in its
  // failed state.
  if (!out.flush()) return Visible(path, 200) + ": cannot be written: " + std::strerror(errno);
  return std::nullopt;
}

// One policy's run, and what is made of it.
struct Run {
  // The path as given, used for the report; messages and titles use name instead.
  std::string path;
  std::string name;  // the path as it may be shown
  ScalingPolicy policy;
  // Empty until RunSimulate has run the engine on the policy.
  Simulation simulation;
  // Filled for --check or --report: first those of the policy itself, then those of its run.
  std::vector<Finding> findings;
};

std::string unitOf(const std::string& metricType) {
  std::string unit(MetricUnit(metricType));
  // Relies on MetricUnit giving at least that blank: substr(1) throws on an empty string.
  return unit.substr(1);  // without the blank before it
}

std::vector<ChartRule> chartRules(const ScalingPolicy& policy) {
  std::vector<ChartRule> rules;
  for (std::size_t i = 0; i < policy.rules.size(); ++i) {
    const ScalingRule& rule = policy.rules[i];
    // The label carries the rule's index in the policy, as two rules may watch the same metric and
    // would otherwise look alike in the chart.
    rules.push_back({"policyTriggers[" + std::to_string(i) + "] " + rule.metricType,
                     unitOf(rule.metricType), static_cast<double>(rule.lowerThreshold),
                     static_cast<double>(rule.upperThreshold), rule.statWindowSeconds});
  }
  return rules;
}

// The summaries of two runs side by side, a row per figure.
std::vector<std::string> sideBySide(const Run& a, const Run& b) {
  // These small functions turn a summary into the cells of a row, so that both columns are
  // formatted alike.
  auto actions = [](const SimulationSummary& summary) {
    return std::to_string(summary.actions) + " (" + std::to_string(summary.scaledOut) + " out, " +
           std::to_string(summary.scaledIn) + " in, " + std::to_string(summary.byLimits) +
           " limits)";
  };
  auto reversals = [](const SimulationSummary& summary) {
    return std::to_string(summary.reversals.size());
  };
  auto shortOf = [](const SimulationSummary& summary) {
    return HumanDuration(summary.secondsUnderProvisioned);
  };
  auto atMaximum = [](const SimulationSummary& summary) {
    return HumanDuration(summary.secondsAtMaximum);
  };
  auto hours = [](const SimulationSummary& summary) {
    // snprintf cuts a longer text to the buffer instead of writing past it. A cell reads like
    // "48.0 (25.0 %)".
    char text[64];
    std::snprintf(text, sizeof text, "%.1f (%.1f %%)", summary.instanceHours,
                  summary.CostPercent());
    return std::string(text);
  };
  const SimulationSummary& first = a.simulation.summary;
  const SimulationSummary& second = b.simulation.summary;
  const std::vector<std::vector<std::string>> rows = {
      {"", "A " + a.name, "B " + b.name},
      {"Actions", actions(first), actions(second)},
      {"Reversals", reversals(first), reversals(second)},
      {"Under-provisioned", shortOf(first), shortOf(second)},
      {"At the maximum", atMaximum(first), atMaximum(second)},
      {"Instance-hours", hours(first), hours(second)},
  };
  // The widest cell per column, measured in display columns and not in bytes, since a policy's
  // path may hold characters of several bytes.
  std::size_t widths[3] = {0, 0, 0};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < 3; ++i) widths[i] = std::max(widths[i], DisplayColumns(row[i]));
  }
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    // Two blanks separate the columns: the longest label, "Under-provisioned", has 17 characters
    // and makes the first column 19 wide. The last column is not padded, and blanks left at the
    // end by an empty cell are removed below.
    std::string line = PadRight(row[0], widths[0] + 2) + PadRight(row[1], widths[1] + 2) + row[2];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Hands every step of a run to its charts and series.
class StepFeed : public StepObserver {
 public:
  // A null pointer means that this output is not wanted. The feed owns none of them, so they must
  // stay in place until the run is over.
  StepFeed(ChartData* terminal, ChartData* svg, RunSeries* series)
      : terminal_(terminal), svg_(svg), series_(series) {}

  void Step(const StepView& step) override {
    // The charts take the single demand of the step, whereas the series below take the list with a
    // demand per rule.
    const ChartStep chartStep{step.timeMillis,      step.demand,          step.instances,
                              step.limits.minCount, step.limits.maxCount, step.averages};
    if (terminal_ != nullptr) terminal_->AddStep(chartStep);
    if (svg_ != nullptr) svg_->AddStep(chartStep);
    if (series_ != nullptr) {
      series_->Add({step.instances, step.limits.minCount, step.limits.maxCount, step.demands,
                    step.averages});
    }
  }

 private:
  ChartData* terminal_;
  ChartData* svg_;
  RunSeries* series_;
};

ordered_json summaryJson(const SimulationSummary& summary) {
  // Made an array explicitly, so that a run without reversals writes [] and not null.
  ordered_json reversals = ordered_json::array();
  for (const Reversal& reversal : summary.reversals) {
    // The inner pairs of a name and a value make this an object, which is appended to the array as
    // one element.
    reversals.push_back({{"firstMillis", reversal.firstMillis},
                         {"secondMillis", reversal.secondMillis},
                         {"firstRule", reversal.firstRule},
                         {"secondRule", reversal.secondRule},
                         {"firstOut", reversal.firstOut}});
  }
  ordered_json spans = ordered_json::array();
  for (const TimeSpan& span : summary.underProvisioned) {
    spans.push_back({{"fromMillis", span.fromMillis}, {"toMillis", span.toMillis}});
  }
  // ordered_json keeps the members in the order written here, so the report reads the same way
  // from run to run.
  return {{"actions", summary.actions},
          {"scaledOut", summary.scaledOut},
          {"scaledIn", summary.scaledIn},
          {"byLimits", summary.byLimits},
          {"failed", summary.failed},
          {"inProgress", summary.inProgress},
          {"seconds", summary.seconds},
          {"secondsAtMaximum", summary.secondsAtMaximum},
          {"secondsUnderProvisioned", summary.secondsUnderProvisioned},
          {"underProvisioned", spans},
          {"reversals", reversals},
          {"instanceHours", summary.instanceHours},
          {"largestMaximum", summary.largestMaximum},
          {"fixedMaximumHours", summary.fixedMaximumHours},
          {"costPercent", summary.CostPercent()}};
}

// The report of --report: the window, the workload and the model, and per
// run its summary, findings and series.
std::string reportJson(const std::vector<Run>& runs, const std::vector<RunSeries>& series,
                       const SimulationWindow& window, const Workload& workload, ZoneClock& clock,
                       const SimulateOptions& options) {
  // Holds everything but the series, so that the long number lists never become JSON values of
  // their own. The workload is named by a fixed text when it is the built-in one.
  ordered_json report = {
      {"window",
       {{"startMillis", window.startMillis},
        {"endMillis", window.endMillis},
        {"stepSeconds", window.stepSeconds},
        {"timezone", clock.Name()}}},
      {"workload", workload.IsBuiltIn() ? "built-in working day" : workload.Description()},
      {"model", ModelJson(options.model)},
      {"runs", ordered_json::array()}};
  for (std::size_t r = 0; r < runs.size(); ++r) {
    // The series member gets a text such as "@series0@" as a placeholder, which is replaced by the
    // real object further down.
    report["runs"].push_back({{"policy", runs[r].path},
                              {"summary", summaryJson(runs[r].simulation.summary)},
                              {"findings", FindingsJson(runs[r].findings)},
                              {"series", "@series" + std::to_string(r) + "@"}});
  }
  // The series are long: written apart, a list on a line each, where their
  // placeholders stand.
  const std::string head = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  std::string text;
  std::size_t size = head.size();
  // Reserves room for the head and all series at once, so that appending the lists need not move a
  // text of many megabytes again and again.
  for (const RunSeries& run : series) size += run.JsonSize();
  text.reserve(size);
  std::size_t written = 0;  // of the head
  // Copies the head up to the run's placeholder, writes the series there and goes on behind it.
  for (std::size_t r = 0; r < runs.size(); ++r) {
    std::vector<std::string> ruleMembers;
    for (std::size_t i = 0; i < runs[r].policy.rules.size(); ++i) {
      const ScalingRule& rule = runs[r].policy.rules[i];
      ordered_json members = {{"subject", "policyTriggers[" + std::to_string(i) + "]"},
                              {"metricType", rule.metricType},
                              {"lowerThreshold", rule.lowerThreshold},
                              {"upperThreshold", rule.upperThreshold}};
      // Bytes that are not valid UTF-8, which a metric name could hold, are replaced; the default
      // handling would throw.
      const std::string compact = members.dump(-1, ' ', false, json::error_handler_t::replace);
      // Drops the outer braces, because AppendJsonMembers puts these members into an object it
      // opens itself.
      ruleMembers.push_back(compact.substr(1, compact.size() - 2));
    }
    const std::string placeholder = "\"@series" + std::to_string(r) + "@\"";
    // The quotes are part of the placeholder, so the object takes the place of the whole JSON
    // string. The runs were added in this same order, so the search can start behind the previous
    // one.
    const std::size_t at = head.find(placeholder, written);
    text.append(head, written, at - written);
    text += "{\n";
    // Eight blanks are one level below "series", which dump(2) indents by six; the closing brace
    // after it goes back to six.
    series[r].AppendJsonMembers(text, ruleMembers, "        ");
    text += "\n      }";
    written = at + placeholder.size();
  }
  // Copies from this position to the end of the head.
  text.append(head, written);
  return text;
}

}  // namespace

// The limits, defaults and exit codes are typed out in this text, so they must be changed along
// with the code: the 8784 for --hours, for example, is kMostHours.
std::string SimulateUsage() {
  return R"(Usage: as-sandbox simulate POLICY.json [options]

Runs the sandbox's scaling engine on a policy without a server and shows what
the policy would do under a workload: a chart of the demand, the instance
count within its limits, the scaling events and each rule's metric against
its thresholds, and a summary. The policy is checked the way policy-attach's
service checks it.

Options:
  --workload FILE    demand from a CSV file instead of the built-in working
                     day: time,metric,demand (requests/s) or
                     time,metric,value,instances (the metric's own unit, as
                     observed at that count); the time an offset (90, 15m,
                     1h30m), an RFC 3339 timestamp, seconds or milliseconds
                     since 1970 (plain numbers from 1e9, and from 1e12), or
                     2025-01-15 08:00 in the policy's zone
  --hours N          length of the simulation, 1 to 8784 (default 24)
  --start TIMESTAMP  start, as 2025-01-15T08:00:00Z or 2025-01-15T08:00:00+0100
                     (default: N hours before now)
  --now MILLIS       the clock, in milliseconds since 1970: the end of the
                     simulation when --start is not given, and for --check
                     which specific dates are over
  --instances N      the count when the policy takes over (default 2)
  --failures on|off  whether some actions fail, as on the platform (default on)
  --model K=V,...    the metric model's constants (see as-sandbox check --help)
  --against FILE     also run the policy in FILE under the same workload: both
                     counts in the chart, the summaries side by side
  --check            also check the policies (as-sandbox check) and judge the
                     run; any finding ends with status 3
  --report FILE      write a JSON report: summary, findings and the series of
                     demand, instances and each rule's metric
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

Exit status: 0 done (no finding with --check), 3 findings with --check, 1 a
file cannot be read or a policy is refused, 2 a bad command line.
)";
}

std::expected<SimulateOptions, std::string> ParseSimulateOptions(
    const std::vector<std::string>& arguments) {
  SimulateOptions options;
  // Index 0 stands for --explain and 1 for --explain-steps; the loop below picks the index by
  // comparing with kEvery.
  bool explainGiven[2] = {false, false};
  // The calls that follow register the options with the places their values go to. The arguments
  // themselves come in with ParseWithPolicyPath, so options must stay where it is until then.
  CommandLine line;
  line.Switch({"--help", "-h"}, &options.help);
  line.Switch({"--json"}, &options.json);
  line.Switch({"--check"}, &options.check);
  line.Text({"--workload"}, &options.workloadPath);
  line.Text({"--svg"}, &options.svgPath);
  line.Text({"--report"}, &options.reportPath);
  line.Text({"--against"}, &options.againstPath);
  line.Integer({"--hours"}, &options.hours, 1, kMostHours);
  line.Integer({"--instances"}, &options.instances, 1, kMostInstances);
  // A handler returns the problem as text, or nothing when it took the value.
  line.Valued({"--failures"}, [&](const std::string& value) -> std::optional<std::string> {
    if (value != "on" && value != "off") return "must be on or off";
    options.failures = value == "on";
    return std::nullopt;
  });
  line.Valued({"--start"}, [&](const std::string& value) -> std::optional<std::string> {
    std::optional<int64_t> start = ParseTimestamp(value);
    if (!start) {
      return "must be a timestamp such as 2025-01-15T08:00:00Z or 2025-01-15T08:00:00+0100";
    }
    // ParseTimestamp gives seconds; the simulation reckons in milliseconds.
    options.startMillis = *start * 1000;
    return std::nullopt;
  });
  AddNowOption(line, &options.nowMillis);
  AddModelOption(line, &options.model);
  // Both options share one range, explainFrom and explainTo, and differ in which flag they set.
  for (const auto& [name, steps] : {std::pair{"--explain", ExplainSteps::kActions},
                                    {"--explain-steps", ExplainSteps::kEvery}}) {
    // The first function tells whether a text reads as a range and the second stores it. Both go
    // through parseRange, so they accept the same texts.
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
          // Stays empty when FROM stands alone; RunSimulate then leaves the engine's own end of
          // the range as it is.
          options.explainTo = range->second;
          return std::nullopt;
        });
  }
  if (std::optional<std::string> problem =
          ParseWithPolicyPath(line, arguments, &options.policyPath, &options.help)) {
    return std::unexpected(*problem);
  }
  // When both are given, --explain-steps wins, because every step includes those that act.
  if (explainGiven[1]) {
    options.explain = ExplainSteps::kEvery;
  } else if (explainGiven[0]) {
    options.explain = ExplainSteps::kActions;
  }
  // Checked after parsing, as it joins two options that may come in either order. The hours are
  // taken from the limit instead of added to the start, and the + 1 lets the simulation end one
  // millisecond after kLatestMillis.
  if (options.startMillis &&
      *options.startMillis > kLatestMillis + 1 - options.hours * kHourMillis) {
    return std::unexpected("--start and --hours must end the simulation by 9999-12-31T23:59:59Z");
  }
  // The history answer has no place for a second policy. A report has one, with an entry per run,
  // so --report is not refused here.
  if (options.json && !options.againstPath.empty()) {
    return std::unexpected("--json prints one policy's history: leave out --against");
  }
  if (options.explain != ExplainSteps::kNone && !options.againstPath.empty()) {
    return std::unexpected("--explain tells of one policy: leave out --against");
  }
  return options;
}

// An error returned from here replaces the whole output, so warnings gathered before it are not
// shown. The policy path must be set, since the code below counts on a first run.
std::expected<CommandOutput, std::string> RunSimulate(const SimulateOptions& options, int width) {
  std::vector<Run> runs;
  // The order matters: the main policy becomes runs[0] and is column A of the comparison. An empty
  // --against path is skipped.
  for (const std::string& path : {options.policyPath, options.againstPath}) {
    if (path.empty()) continue;
    std::expected<json, std::string> document = ReadPolicyFile(path);
    if (!document) return std::unexpected(document.error());
    runs.push_back({path, Visible(path, 200), ReadScalingPolicy(*document), {}, {}});
  }
  CommandOutput output;
  std::vector<std::string> warnings;

  // Stays in use when no file is given, and then there are no warnings about rules without demand,
  // which are looked for in files alone.
  Workload workload = Workload::BuiltIn();
  if (!options.workloadPath.empty()) {
    // The model goes in because a file may give a metric's value as observed at some instance
    // count instead of a demand.
    std::expected<Workload, std::string> read =
        Workload::ReadCsv(options.workloadPath, options.model);
    if (!read) return std::unexpected(read.error());
    workload = std::move(*read);
    warnings = workload.Warnings();
    for (const Run& run : runs) {
      for (std::size_t i = 0; i < run.policy.rules.size(); ++i) {
        // The cleaned and shortened name is for the message; the lookup below uses the name as the
        // policy has it.
        const std::string metric = Visible(run.policy.rules[i].metricType, 40);
        if (!workload.Covers(run.policy.rules[i].metricType)) {
          warnings.push_back(Visible(options.workloadPath, 200) + ": no demand for " + metric +
                             ", which policyTriggers[" + std::to_string(i) + "]" +
                             (runs.size() > 1 ? " of " + run.name : "") +
                             " observes: that rule never acts (add " + metric + " or * points)");
        }
      }
    }
  }

  const int64_t now = NowMillis(options.nowMillis);
  SimulationWindow window;
  // Without --start the simulation ends now: with 24 hours it starts 86400000 ms earlier. The end
  // is then reckoned from the start, so both cases have the same length.
  window.startMillis = options.startMillis.value_or(now - options.hours * kHourMillis);
  window.endMillis = window.startMillis + options.hours * kHourMillis;
  const ScalingPolicy& policy = runs.front().policy;
  // The first policy's zone serves for both runs, in charts, findings and explanations. Without
  // schedules a policy needs no local time, and UTC is used.
  ZoneClock clock(policy.hasSchedules ? policy.timezoneLabel : "UTC");
  {
    // Takes in the rules of both policies, so that one call judges the workload's coverage for
    // them together.
    std::vector<std::string> metrics;
    for (const Run& run : runs) {
      for (const ScalingRule& rule : run.policy.rules) metrics.push_back(rule.metricType);
    }
    // Policies without rules would leave nothing to look up, so one metric stands in for them.
    if (metrics.empty()) metrics.push_back("Throughput");
    for (std::string& warning :
         workload.CoverageWarnings(metrics, window.startMillis, window.endMillis, clock)) {
      warnings.push_back(std::move(warning));
    }
  }
  // Warnings go to the error stream, so that the JSON printed with --json remains readable by a
  // program.
  for (const std::string& warning : warnings)
    output.err += "as-sandbox: warning: " + warning + "\n";

  const bool explaining = options.explain != ExplainSteps::kNone;
  // An SVG file needs the chart's data even when --json or --explain decides what is printed.
  const bool chart = (!options.json && !explaining) || !options.svgPath.empty();
  const bool observing = chart || !options.reportPath.empty();
  // Keeps references to the clock and to a policy inside runs, so runs must not grow after this
  // line: that could move the policy.
  ExplanationWriter explanations(policy, clock, options.json);
  EngineSettings settings;
  settings.initialInstances = options.instances;
  // Only "off" changes the setting; otherwise the engine's default share of failures stays in
  // force.
  if (!options.failures) settings.failurePercent = 0;
  settings.model = options.model;
  settings.keepSamples = false;
  if (explaining) {
    // Now that the start is known, offsets can be turned into times: 90m becomes the start plus
    // 5400000 ms.
    auto resolve = [&](const TimePoint& point) {
      return point.fromStart ? window.startMillis + point.millis : point.millis;
    };
    settings.explain = &explanations;
    settings.explainEveryStep = options.explain == ExplainSteps::kEvery;
    // Without a range the engine's own defaults remain.
    if (options.explainFrom) settings.explainFromMillis = resolve(*options.explainFrom);
    if (options.explainTo) settings.explainToMillis = resolve(*options.explainTo);
  }

  // Every step, once, into each chart and series that shows it: no run
  // keeps its steps.
  const int64_t stepMillis = window.stepSeconds * 1000;
  // Rounded up, so that a shorter last step counts too: an hour in steps of 7 s gives 515, not
  // 514.
  const int64_t steps = (window.endMillis - window.startMillis + stepMillis - 1) / stepMillis;
  // All three lists get an entry per run, wanted or not, so that the index r fits each of them.
  // They are filled before the first run because StepFeed holds pointers to their elements, which
  // later growth could move.
  std::vector<ChartData> terminalData;
  std::vector<ChartData> svgData;
  std::vector<RunSeries> series;
  for (const Run& run : runs) {
    terminalData.emplace_back(window.startMillis, window.endMillis, TerminalChartColumns(width),
                              chartRules(run.policy));
    svgData.emplace_back(window.startMillis, window.endMillis, SvgChartColumns(),
                         chartRules(run.policy));
    // With no report the series is told of 0 steps and so reserves no room.
    series.emplace_back(window.startMillis, stepMillis, options.reportPath.empty() ? 0 : steps,
                        run.policy.rules.size());
  }
  for (std::size_t r = 0; r < runs.size(); ++r) {
    Run& run = runs[r];
    StepFeed feed(chart ? &terminalData[r] : nullptr,
                  !options.svgPath.empty() ? &svgData[r] : nullptr,
                  options.reportPath.empty() ? nullptr : &series[r]);
    // The feed lives for one pass of the loop, so the pointer is set anew in each. It is null when
    // neither chart nor report wants the steps.
    settings.observer = observing ? &feed : nullptr;
    // The writer was built with the first policy and could not explain the steps of another.
    if (r > 0) settings.explain = nullptr;
    run.simulation = Simulate(run.policy, workload, window, settings);
    // Closes a last point that holds fewer steps than the others; without this call its steps
    // would be missing from the report. A series that got no steps is left as it is.
    series[r].Finish();
    for (const HistoryRecord& record : run.simulation.records) {
      terminalData[r].AddRecord(record);
      svgData[r].AddRecord(record);
    }
    // The report lists the findings too, so they are gathered for it even without --check.
    if (options.check || !options.reportPath.empty()) {
      run.findings = CheckPolicy(run.policy, options.model, now);
      for (Finding& finding : RunFindings(run.simulation.summary, clock)) {
        run.findings.push_back(std::move(finding));
      }
    }
  }

  ChartDescription description;
  // The policy's name was made fit for showing when it was read; the workload's description and
  // the zone are treated here.
  description.title =
      "Simulation of " + runs[0].name + (runs.size() > 1 ? " against " + runs[1].name : "") +
      " under " +
      (workload.IsBuiltIn() ? "the built-in working day" : Visible(workload.Description(), 200)) +
      ": " + std::to_string(options.hours) + " hours from " +
      FormatLocal(window.startMillis / 1000, clock.OffsetSeconds(window.startMillis / 1000)) +
      " (" + Visible(clock.Name(), 100) + "), steps of " + std::to_string(window.stepSeconds) +
      " s";
  // The demand drawn is the one the first run's demandMetric refers to; a policy without rules has
  // no such rule to name.
  description.demandLabel =
      "Demand (requests per second)" +
      (policy.rules.empty() ? std::string()
                            : ", as the " + Visible(runs[0].simulation.demandMetric, 40) +
                                  " rule sees it before sharing");
  // The name comes from the policy file: no control characters to the terminal.
  description.zoneName = Visible(clock.Name(), 100);
  description.summary = runs.size() > 1 ? sideBySide(runs[0], runs[1])
                                        : SummaryLines(runs[0].simulation.summary, clock);
  auto chartRuns = [&](const std::vector<ChartData>& data) {
    std::vector<ChartRun> list;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      list.push_back({&data[r], runs[r].name, runs[r].simulation.records});
    }
    return list;
  };

  // The files are written before the printed text is put together. If the report fails after the
  // SVG, the SVG file is already there, although the command returns just the error.
  if (!options.svgPath.empty()) {
    if (std::optional<std::string> problem =
            writeFile(options.svgPath, RenderSvgChart(description, chartRuns(svgData), clock))) {
      return std::unexpected(*problem);
    }
  }
  if (!options.reportPath.empty()) {
    if (std::optional<std::string> problem = writeFile(
            options.reportPath, reportJson(runs, series, window, workload, clock, options))) {
      return std::unexpected(*problem);
    }
  }

  // Comes before the plain --json case, because --explain with --json prints explanations and not
  // the history.
  if (explaining) {
    if (!options.json) {
      output.out = (options.explain == ExplainSteps::kEvery ? "Every step" : "Every action") +
                   std::string(" explained, in the local time of ") + description.zoneName +
                   ":\n\n";
      // Tells an empty range apart from missing output. With --json nothing is added, as this line
      // would not be JSON.
      if (explanations.Steps() == 0) output.out += "(none in the range)\n";
    }
    output.out += explanations.Text();
  } else if (options.json) {
    // A copy is reversed, so the run's own records stay in their order.
    std::vector<HistoryRecord> records = runs[0].simulation.records;
    std::reverse(records.begin(), records.end());  // newest first, as the service
    output.out = HistoryAnswerJson(records, {}, window.endMillis) + "\n";
  } else {
    output.out = RenderTerminalChart(description, chartRuns(terminalData), clock, width);
  }
  // With --json the output must hold nothing but JSON, so the notes about written files are left
  // out.
  if (!options.json) {
    if (!options.svgPath.empty()) {
      output.out += "\nSVG chart written to " + Visible(options.svgPath, 200) + "\n";
    }
    if (!options.reportPath.empty()) {
      output.out += "Report written to " + Visible(options.reportPath, 200) + "\n";
    }
  }
  // Findings made just for the report do not reach this block, so without --check they are neither
  // printed nor change output.findings.
  if (options.check) {
    for (const Run& run : runs) {
      const std::string text = FindingsText(run.name, run.findings, options.model, width);
      if (options.json) {
        // Kept apart from the JSON, like the warnings.
        output.err += text;
      } else {
        output.out += "\n" + text;
      }
      // Stays true once a run has findings, so a second policy without them does not clear it.
      output.findings = output.findings || !run.findings.empty();
    }
  }
  return output;
}

}  // namespace sandbox
