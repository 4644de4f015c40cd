/*
 * Decodes a defaults document whose trigger constraints are comma-separated texts. The texts must
 * come through unsplit, a missing member or a null list must not fail the decoding, and a number
 * in place of a text must be refused with the path of its field.
 */
#include "as/plugin/models/default_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/common/json/decode.h"

namespace as::plugin::models {
namespace {

using sdk::common::json::DecodeFirst;

TEST(DefaultValuesTest, ReadsConstraintsAndTheMetricMapping) {
  sdk::common::Result<DefaultValues> values = DecodeFirst<DefaultValues>(R"({
    "policyTriggers": [{"statWindow": "300,60,3600,s", "breachDuration": "600,60,3600",
      "instanceStepCountDown": "1,1,x", "instanceStepCountUp": "1,1,x",
      "stepDownCoolDownSecs": "600,60,3600", "stepUpCoolDownSecs": "600,60,3600",
      "thresholds": {"Memory": {"lowerThreshold": "30,1,100,%", "upperThreshold": "80,x,100"}},
      "scaleInAdjustment": "changeCapacity"}],
    "AppType-Metric-Mapping": {"default": ["Memory", "Throughput"], "java": null}})");
  ASSERT_TRUE(values) << values.error().Message();
  ASSERT_TRUE(values->ValueConstraints);
  const ValueConstraint& constraint = values->ValueConstraints->at(0);
  EXPECT_EQ(constraint.StatWindow, "300,60,3600,s");
  ASSERT_TRUE(constraint.Thresholds);
  EXPECT_EQ(constraint.Thresholds->at("Memory").LowerThreshold, "30,1,100,%");
  // The middle part of "80,x,100" is no number and the decoding still succeeds, so a constraint's
  // parts are not checked at this stage.
  EXPECT_EQ(constraint.Thresholds->at("Memory").UpperThreshold, "80,x,100");
  EXPECT_EQ(constraint.ScaleInAdjustment, "changeCapacity");
  // The input has no scaleOutAdjustment key: the field stays empty and no error is raised.
  EXPECT_EQ(constraint.ScaleOutAdjustment, "");
  ASSERT_TRUE(values->AppTypeMetricMapping);
  EXPECT_EQ(values->AppTypeMetricMapping->at("default"),
            (std::vector<std::string>{"Memory", "Throughput"}));
  EXPECT_FALSE(values->AppTypeMetricMapping->at("java"));  // null: no list of its own

  // The path starts with the type's name and carries no list index, so it does not tell which
  // trigger was at fault.
  EXPECT_EQ(
      DecodeFirst<DefaultValues>(R"({"policyTriggers":[{"statWindow":300}]})").error().Message(),
      "json: cannot unmarshal number into field DefaultValues.policyTriggers.statWindow of "
      "type string");
}

}  // namespace
}  // namespace as::plugin::models
