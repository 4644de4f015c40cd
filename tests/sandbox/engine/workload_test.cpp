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

TEST(WorkloadTest, TheEnginesReaderAgreesWithDemand) {
  // Local times, a step change at 09:00, and a clock set back an hour (the
  // repeated hour of autumn) that reads the same local times again.
  auto file = Workload::ParseCsv(
      "2025-10-26 08:00,*,10\n2025-10-26 09:00,*,20\n2025-10-26 09:00,*,50\n"
      "2025-10-26 10:00,*,60\n",
      "w");
  ASSERT_TRUE(file) << file.error();
  Workload::Reader reader = file->ReaderOf("Memory");
  const int64_t eight = 1761465600;  // 2025-10-26 08:00 of the local calendar
  for (int64_t second : {eight, eight + 1800, eight + 3600, eight + 5400, eight + 1800, eight + 3599,
                        eight + 7200}) {
    SCOPED_TRACE(second - eight);
    EXPECT_DOUBLE_EQ(reader.At(0, second, 0), file->Demand("Memory", 0, second, 0));
  }
  EXPECT_DOUBLE_EQ(reader.At(0, eight + 3600, 0), 50);
  EXPECT_TRUE(reader.SameSource(file->ReaderOf("Throughput")));
}

}  // namespace
}  // namespace sandbox
