// The sandbox's scaling engine: 30 days at 10-second steps with four rules
// and two schedules, against walking the same steps through the workload
// alone (the floor any simulation of them pays); and a year of them as
// `as-sandbox simulate` runs it, with the terminal chart and the report,
// against the engine alone and the same floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/workload.h"
#include "sandbox/policy/scaling_policy.h"
#include "sandbox/simulate/simulate_command.h"

namespace {

constexpr int64_t kStart = 1733011200000;  // 2024-12-01 00:00 UTC
constexpr int64_t kThirtyDays = 30LL * 86400 * 1000;
constexpr int64_t kYearStart = 1704067200000;  // 2024-01-01 00:00 UTC
constexpr int64_t kYearHours = 8784;           // 2024, a leap year

const char* const kFourRules = R"({
    "instanceMinCount": 2, "instanceMaxCount": 20,
    "policyTriggers": [
      {"metricType": "Memory", "statWindow": 300, "breachDuration": 600, "lowerThreshold": 30,
       "upperThreshold": 80, "instanceStepCountDown": 1, "instanceStepCountUp": 50,
       "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300,
       "scaleOutAdjustment": "changePercentage"},
      {"metricType": "Throughput", "statWindow": 120, "breachDuration": 300,
       "lowerThreshold": 50, "upperThreshold": 150, "instanceStepCountDown": 1,
       "instanceStepCountUp": 2, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300},
      {"metricType": "ResponseTime", "statWindow": 60, "breachDuration": 120,
       "lowerThreshold": 60, "upperThreshold": 400, "instanceStepCountDown": 1,
       "instanceStepCountUp": 1, "stepDownCoolDownSecs": 900, "stepUpCoolDownSecs": 120},
      {"metricType": "JVMHeapUsage", "statWindow": 600, "breachDuration": 900,
       "lowerThreshold": 35, "upperThreshold": 85, "instanceStepCountDown": 2,
       "instanceStepCountUp": 2, "stepDownCoolDownSecs": 900, "stepUpCoolDownSecs": 600}],
    "schedules": {"timezone": "(GMT +00:00) Europe/London",
      "recurringSchedule": [{"type": "RECURRING", "minInstCount": 4, "maxInstCount": 20,
        "repeatOn": "[\"1\",\"2\",\"3\",\"4\",\"5\"]", "startTime": "07:00",
        "endTime": "19:00", "timeZone": ""}],
      "specificDate": [{"type": "SPECIFICDATE", "minInstCount": 6, "maxInstCount": 20,
        "startDate": "2024-12-24", "startTime": "00:00", "endDate": "2024-12-26",
        "endTime": "23:59", "timeZone": ""}]}})";

sandbox::ScalingPolicy fourRules() {
  return sandbox::ReadScalingPolicy(nlohmann::json::parse(kFourRules));
}

void BM_Simulate30Days(benchmark::State& state) {
  const sandbox::ScalingPolicy policy = fourRules();
  const sandbox::Workload workload = sandbox::Workload::BuiltIn();
  sandbox::EngineSettings settings;
  settings.keepSamples = state.range(0) != 0;
  std::size_t records = 0;
  for (auto _ : state) {
    sandbox::Simulation simulation =
        sandbox::Simulate(policy, workload, {kStart, kStart + kThirtyDays, 10}, settings);
    records = simulation.records.size();
    benchmark::DoNotOptimize(simulation);
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_Simulate30Days)->Arg(0)->Arg(1)->ArgName("samples")->Unit(benchmark::kMillisecond);

// The floor: the same 259,200 steps, each reading the four metrics' demand
// and what one instance would observe, and nothing else.
void BM_WorkloadFloor30Days(benchmark::State& state) {
  const sandbox::ScalingPolicy policy = fourRules();
  const sandbox::Workload workload = sandbox::Workload::BuiltIn();
  for (auto _ : state) {
    double sum = 0;
    for (int64_t now = kStart; now < kStart + kThirtyDays; now += 10000) {
      for (const sandbox::ScalingRule& rule : policy.rules) {
        sum += sandbox::ObservedValue(
            rule.metricType, workload.Demand(rule.metricType, now / 1000, now / 1000, 0), 3);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WorkloadFloor30Days)->Unit(benchmark::kMillisecond);

// The steps of a year through the workload alone.
void BM_WorkloadFloorYear(benchmark::State& state) {
  const sandbox::ScalingPolicy policy = fourRules();
  const sandbox::Workload workload = sandbox::Workload::BuiltIn();
  const int64_t end = kYearStart + kYearHours * 3600 * 1000;
  for (auto _ : state) {
    double sum = 0;
    for (int64_t now = kYearStart; now < end; now += 10000) {
      for (const sandbox::ScalingRule& rule : policy.rules) {
        sum += sandbox::ObservedValue(
            rule.metricType, workload.Demand(rule.metricType, now / 1000, now / 1000, 0), 3);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WorkloadFloorYear)->Unit(benchmark::kMillisecond);

// The engine alone over the year, as `simulate --json` runs it.
void BM_SimulateYearEngine(benchmark::State& state) {
  const sandbox::ScalingPolicy policy = fourRules();
  const sandbox::Workload workload = sandbox::Workload::BuiltIn();
  sandbox::EngineSettings settings;
  settings.keepSamples = false;
  for (auto _ : state) {
    sandbox::Simulation simulation = sandbox::Simulate(
        policy, workload, {kYearStart, kYearStart + kYearHours * 3600 * 1000, 10}, settings);
    benchmark::DoNotOptimize(simulation);
  }
}
BENCHMARK(BM_SimulateYearEngine)->Unit(benchmark::kMillisecond);

// The whole command over the year: the policy file read and checked, the
// run, the terminal chart for 80 columns and the JSON report written.
void BM_SimulateYearChartAndReport(benchmark::State& state) {
  char folder[] = "/tmp/simulate-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const std::string policyPath = std::string(folder) + "/policy.json";
  std::ofstream(policyPath) << kFourRules;
  sandbox::SimulateOptions options;
  options.policyPath = policyPath;
  options.reportPath = std::string(folder) + "/report.json";
  options.hours = kYearHours;
  options.startMillis = kYearStart;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto output = sandbox::RunSimulate(options, 80);
    if (!output) {
      state.SkipWithError(output.error().c_str());
      break;
    }
    bytes = output->out.size();
    benchmark::DoNotOptimize(output);
  }
  state.counters["chart bytes"] = static_cast<double>(bytes);
  std::remove(options.reportPath.c_str());
  std::remove(policyPath.c_str());
  std::remove(folder);
}
BENCHMARK(BM_SimulateYearChartAndReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
