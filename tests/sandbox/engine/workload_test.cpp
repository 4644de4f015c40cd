#include "sandbox/engine/workload.h"

#include <gtest/gtest.h>

#include <string>

namespace sandbox {
namespace {

TEST(WorkloadTest, FormulasAndTheBuiltInDay) {
  EXPECT_DOUBLE_EQ(ObservedValue("Throughput", 300, 3), 100);
  EXPECT_DOUBLE_EQ(ObservedValue("Memory", 300, 3), 80);
  EXPECT_DOUBLE_EQ(ObservedValue("Memory", 3000, 1), 100);
  EXPECT_DOUBLE_EQ(ObservedValue("JVMHeapUsage", 200, 2), 80);
  EXPECT_DOUBLE_EQ(ObservedValue("ResponseTime", 250, 2), 100);
  EXPECT_DOUBLE_EQ(ObservedValue("ResponseTime", 1000, 1), 10000);
  // Wednesday 2025-01-15 and Saturday 2025-01-18, local clock.
  const int64_t wednesday = 1736899200;
  EXPECT_DOUBLE_EQ(BuiltInDemand(wednesday + 3 * 3600), 40);
  EXPECT_DOUBLE_EQ(BuiltInDemand(wednesday + 10 * 3600), 600);
  EXPECT_DOUBLE_EQ(BuiltInDemand(wednesday + 12 * 3600 + 1800), 1100);
  EXPECT_DOUBLE_EQ(BuiltInDemand(wednesday + 3 * 86400 + 10 * 3600), 180);
}

TEST(WorkloadTest, FileErrorsNameTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0,Memory\n", "w.csv:1: expected 3 fields (time, metric, demand), found 2"},
      {"# comment\n\nsoon,*,5\n",
       "w.csv:3: the time 'soon' is neither an offset (90, 15m, 1.5h) nor a "
       "timestamp "
       "(2025-01-15T08:00:00Z)"},
      {"0,CPU,5\n",
       "w.csv:1: unknown metric 'CPU' (Memory, Throughput, ResponseTime, "
       "JVMHeapUsage, or * for "
       "all)"},
      {"0,*,-1\n",
       "w.csv:1: the demand '-1' is not a number of requests per second from 0 to "
       "1e9"},
      {"0,*,nan\n",
       "w.csv:1: the demand 'nan' is not a number of requests per second from 0 "
       "to 1e9"},
      {"1h,*,5\r\n30m,*,5\r\n", "w.csv:2: the time '30m' is not after the previous * point"},
      {"0,*,5\n2025-01-15T08:00:00Z,*,5\n",
       "w.csv:2: a timestamp in a file of offsets: 2025-01-15T08:00:00Z"},
      {"0,\x1b[31m,5\n",
       "w.csv:1: unknown metric '\\x1b[31m' (Memory, Throughput, ResponseTime, "
       "JVMHeapUsage, or * for all)"},
      {"time,metric,demand\n# nothing\n", "w.csv: no demand points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto workload = Workload::ParseCsv(c.text, "w.csv");
    ASSERT_FALSE(workload);
    EXPECT_EQ(workload.error(), c.error);
  }
  EXPECT_EQ(Workload::ReadCsv("/nonexistent/w.csv").error(),
            "/nonexistent/w.csv: cannot be read: No such file or directory");
}

TEST(WorkloadTest, InterpolatesPerMetricWithStarForTheRest) {
  auto workload = Workload::ParseCsv(
      "time,metric,demand\n0,Memory,100\n1h,Memory,200\n"
      "2025-01-15T08:00:00Z,*,7\n",
      "w.csv");
  ASSERT_FALSE(workload);  // one kind of time per file
  workload = Workload::ParseCsv("time,metric,demand\n0,Memory,100\n1h,Memory,200\n0,*,7\n", "w");
  ASSERT_TRUE(workload) << workload.error();
  EXPECT_DOUBLE_EQ(workload->Demand("Memory", 1800 + 50, 0, 50), 150);
  EXPECT_DOUBLE_EQ(workload->Demand("Memory", 9999, 0, 0), 200);
  EXPECT_DOUBLE_EQ(workload->Demand("Throughput", 9999, 0, 0), 7);
  EXPECT_TRUE(workload->Covers("ResponseTime"));
  auto memoryOnly = Workload::ParseCsv("0,Memory,1\n", "w");
  EXPECT_FALSE(memoryOnly->Covers("Throughput"));
  auto stamped =
      Workload::ParseCsv("2025-01-15T09:00:00+0100,*,10\n2025-01-15T08:00:10Z,*,20\n", "w");
  ASSERT_TRUE(stamped);
  EXPECT_DOUBLE_EQ(stamped->Demand("Memory", 1736928005, 0, 0), 15);
}

}  // namespace
}  // namespace sandbox
