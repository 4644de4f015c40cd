/*
 * Checks a model that turns load per instance into metric values and back, and the parser that
 * changes its constants from KEY=VALUE text. Memory and heap grow in a straight line from a value
 * at rest, while response time climbs ever faster as the load nears a capacity. Memory and
 * response time also have ceilings.
 */
#include "sandbox/engine/metric_model.h"

#include <gtest/gtest.h>

#include <string>

namespace sandbox {
namespace {

TEST(MetricModelTest, LoadAtIsTheInverseOfAtLoadWithinTheCeilings) {
  const MetricModel model;
  struct Case {
    const char* metric;
    double value;
    double load;
  };
  // Memory is 20 + 0.6 * load, so 80 gives 60 / 0.6 = 100. Response time is 50 / (1 - load / 250),
  // so 100 gives 125.
  const Case cases[] = {
      {"Throughput", 120, 120},   {"Memory", 80, 100},        {"Memory", 20, 0},
      {"Memory", 10, 0},          {"Memory", 100, 400.0 / 3}, {"JVMHeapUsage", 80, 100},
      {"ResponseTime", 100, 125}, {"ResponseTime", 50, 0},    {"ResponseTime", 10000, 248.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.metric) + " " + std::to_string(c.value));
    EXPECT_NEAR(model.LoadAt(c.metric, c.value), c.load, 1e-9);
    // Values at or below the resting value map to load 0, which cannot be turned back into, say,
    // Memory 10.
    if (c.load > 0) {
      EXPECT_NEAR(model.AtLoad(c.metric, c.load), c.value, 1e-9);
    }
  }
  EXPECT_EQ(model.Ceiling("Memory"), 100);
  EXPECT_EQ(model.Ceiling("ResponseTime"), 10000);
  EXPECT_EQ(model.Ceiling("Throughput"), std::nullopt);
  // The total of 300 is shared by 3 instances first, giving a load of 100.
  EXPECT_DOUBLE_EQ(model.Observe("Memory", 300, 3), 80);
}

TEST(MetricModelTest, ModelOptionSetsConstantsWithinTheirRanges) {
  MetricModel model;
  EXPECT_EQ(SetMetricModel(model, "memory-at-rest=35,capacity=400"), std::nullopt);
  // 35 + 0.6 * 50 = 65; on the next line, 50 / (1 - 200 / 400) = 100.
  EXPECT_DOUBLE_EQ(model.AtLoad("Memory", 50), 65);
  EXPECT_DOUBLE_EQ(model.AtLoad("ResponseTime", 200), 100);
  EXPECT_EQ(model.Describe(),
            "memory-at-rest=35,memory-per-request=0.6,heap-at-rest=30,heap-per-request=0.5,"
            "response-at-rest=50,capacity=400");
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"memory-at-rest=101", "needs memory-at-rest to be a number from 0 to 100"},
      {"heap-per-request=0", "needs heap-per-request to be a number above 0 up to 100"},
      {"capacity=nan", "needs capacity to be a number above 0 up to 1e+09"},
      {"capacity=", "needs capacity to be a number above 0 up to 1e+09"},
      {"capacity",
       "takes KEY=VALUE pairs with the keys memory-at-rest, memory-per-request, "
       "heap-at-rest, heap-per-request, response-at-rest, capacity"},
      {"memory-at-rest=30,,",
       "takes KEY=VALUE pairs with the keys memory-at-rest, "
       "memory-per-request, heap-at-rest, heap-per-request, "
       "response-at-rest, capacity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MetricModel untouched;
    EXPECT_EQ(SetMetricModel(untouched, c.text), c.error);
  }
}

}  // namespace
}  // namespace sandbox
