/*
 * Plays question-and-answer sessions against setPolicyTriggers and compares the rules it stores
 * and the text it prints. Most tests go through the fixture's rules(), which feeds in service
 * defaults and returns the stored rules as JSON. Answers are consumed strictly in order, so an
 * input string has to follow the sequence of questions, including those asked again after a
 * refused answer. Two tests go straight to the functions that narrow a constraint text by the
 * lower threshold or by the instance maximum.
 */
#include "as/plugin/commands/create/triggers.h"

#include <gtest/gtest.h>

#include <string>

#include "as/plugin/commands/create/test_console.h"
#include "sdk/common/json/writer.h"

namespace as::plugin::commands::create {
namespace {

using create_test::Console;
using sdk::common::Error;
using sdk::common::Result;

// Constraint texts read as default, minimum, maximum and unit, with x for a part that is not set:
// "300,60,3600,seconds" is shown as "([60...3600] seconds, default: 300 seconds)". The expected
// prompts and JSON below derive from these values and have to change with them.
models::DefaultValues serviceDefaults() {
  models::ValueConstraint constraint;
  constraint.StatWindow = "300,60,3600,seconds";
  constraint.BreachDuration = "600,60,3600,seconds";
  constraint.InstanceStepCountDown = "1,1,x,instance(s)/percent";
  constraint.InstanceStepCountUp = "2,1,x,instance(s)/percent";
  constraint.StepDownCoolDownSecs = "600,60,3600,seconds";
  constraint.StepUpCoolDownSecs = "300,60,3600,seconds";
  constraint.Thresholds =
      std::map<std::string, models::Threshold>{{"Memory", {"30,1,100,%", "80,1,100,%"}}};
  constraint.ScaleInAdjustment = "changeCapacity";
  constraint.ScaleOutAdjustment = "changeCapacity";
  models::DefaultValues defaults;
  defaults.ValueConstraints = std::vector{constraint};
  using Metrics = std::vector<std::string>;
  // The types are offered in key order, not in the order written here: Java is 0, NodeJS is 1, and
  // default comes last because capitals sort before small letters.
  defaults.AppTypeMetricMapping =
      models::MetricsByAppType{{"NodeJS", Metrics{"Memory", "Throughput"}},
                               {"Java", Metrics{"Memory", "JVMHeapUsage"}},
                               {"default", Metrics{"Memory"}}};
  return defaults;
}

class CreateTriggersTest : public ::testing::Test {
 protected:
  void SetUp() override { create_test::useEnglishWithoutColours(); }

  // Runs the rule questions with `answers`; the rules written compactly.
  Result<std::string> rules(Console& console, const models::DefaultValues& defaults,
                            std::int64_t max) {
    PolicyDraft policy;
    // Counts the calls of source, so a test that uses this helper also checks that the defaults
    // are fetched exactly once, even when the command fails.
    int reads = 0;
    auto source = [&]() -> Result<models::DefaultValues> {
      ++reads;
      return defaults;
    };
    sdk::common::Status error = setPolicyTriggers(console.ui, source, policy, max);
    EXPECT_EQ(reads, 1);
    if (error) return std::unexpected(*error);
    return sdk::common::json::Write(policy.members.at("policyTriggers"));
  }
};

TEST_F(CreateTriggersTest, OneRuleWithEveryQuestion) {
  // In turn: type 1 (NodeJS), metric 0, two default thresholds, adjustment in 1 (percentage), an
  // empty line that is refused, 10, adjustment out 0 (capacity), 4, then five empty lines for the
  // four time defaults and the n of the last question.
  Console console("1\n0\n\n\n1\n\n10\n0\n4\n\n\n\n\n\n");
  Result<std::string> written = rules(console, serviceDefaults(), 5);
  ASSERT_TRUE(written.has_value()) << written.error().Message();
  EXPECT_EQ(*written,
            R"([{"breachDuration":600,"instanceStepCountDown":10,"instanceStepCountUp":4,)"
            R"("lowerThreshold":30,"metricType":"Memory","scaleInAdjustment":"changePercentage",)"
            R"("scaleOutAdjustment":"changeCapacity","statWindow":300,"stepDownCoolDownSecs":600,)"
            R"("stepUpCoolDownSecs":300,"upperThreshold":80}])");
  // The percentage question has the range 1 to 100 and no default, so an empty line is an error
  // there. The capacity question keeps the service default 2 and ends at 4, one below the maximum
  // of 5.
  EXPECT_EQ(console.Transcript(),
            "Creating policy triggers...\n"
            "\nPlease specify your application runtime:\n"
            "[0] VELMORA FOR JAVA\n"
            "[1] TORVEX FOR NODE.JS \n"
            "[2] Other Application\n"
            "Choose one of the application types above:> 1\n"
            "\nPlease select a metric type:\n"
            "[0] Memory\n"
            "[1] Throughput\n"
            "Choose one of the metric types above:> 0\n"
            "Lower threshold to trigger scaling in([1...100]%, default: 30%)> \n"
            "Upper threshold to trigger scaling out([31...100]%, default: 80%)> \n"
            "\nPlease specify your adjustment in type:\n"
            "[0] Change by Capacity\n"
            "[1] Change by Percentage\n"
            "Choose one of the adjustment types above:> 1\n"
            "Number of instance percentage to reduce per scaling in([1...100] percent)> \n"
            "Incorrect input. The input must be an integer. Please try again.\n"
            "Number of instance percentage to reduce per scaling in([1...100] percent)> 10\n"
            "\nPlease specify your adjustment out type:\n"
            "[0] Change by Capacity\n"
            "[1] Change by Percentage\n"
            "Choose one of the adjustment types above:> 0\n"
            "Number of instance to increase per scaling out([1...4] instance(s), default: 2 "
            "instance(s))> 4\n"
            "Statistic window in seconds([60...3600] seconds, default: 300 seconds)> \n"
            "Breach duration in seconds([60...3600] seconds, default: 600 seconds)> \n"
            "Cooldown period in seconds for scaling in([60...3600] seconds, default: 600 "
            "seconds)> \n"
            "Cooldown period in seconds for scaling out([60...3600] seconds, default: 300 "
            "seconds)> \n"
            "Do you want to add another policy trigger?(y/n, default: n)> \n");
}

TEST_F(CreateTriggersTest, BadIndexesShowTheListAgain) {
  for (std::string bad : {"3", "-1", "x", "", "1.0"}) {
    SCOPED_TRACE(bad);
    // Only one answer is available, so after the refusal the repeated question meets the end of
    // input, and the command returns the EOF error instead of looping.
    Console console(bad + "\n");
    Result<std::string> written = rules(console, serviceDefaults(), 5);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().Message(), "Could not read from input: EOF");
    // Three types make 0 to 2 the valid range. 3 and -1 lie outside it; x, the empty line and 1.0
    // are not accepted as integers and get the same message.
    const std::string list =
        "\nPlease specify your application runtime:\n"
        "[0] VELMORA FOR JAVA\n"
        "[1] TORVEX FOR NODE.JS \n"
        "[2] Other Application\n"
        "Choose one of the application types above:> ";
    EXPECT_EQ(console.Transcript(),
              "Creating policy triggers...\n" + list + bad + "\n" +
                  "Incorrect input. The index must be between 0 and 2. Please try again.\n" + list +
                  "\n");
  }
}

TEST_F(CreateTriggersTest, MaximumOfOneAsksNoStepCountsAndTwoRulesKeepTheirOrder) {
  models::DefaultValues defaults = serviceDefaults();
  // With both adjustments empty, no adjustment question is asked and the two keys are missing from
  // the JSON.
  defaults.ValueConstraints->front().ScaleInAdjustment.clear();
  defaults.ValueConstraints->front().ScaleOutAdjustment.clear();
  defaults.ValueConstraints->front().Thresholds.reset();
  // Java's Memory rule, then its JVMHeapUsage rule; no step-count questions.
  Console console("0\n0\n85\n\n86\n\n\n\n\ny\n1\n\n\n\n\n\n\nn\n");
  // The largest step is the maximum less one, here 0, so both counts are written as 1 unasked. The
  // empty line after 85 is refused because the default 80 lies below 86. After y the dialogue
  // resumes at the metric; the application type is asked only once.
  Result<std::string> written = rules(console, defaults, 1);
  ASSERT_TRUE(written.has_value()) << written.error().Message();
  EXPECT_EQ(*written,
            R"([{"breachDuration":600,"instanceStepCountDown":1,"instanceStepCountUp":1,)"
            R"("lowerThreshold":85,"metricType":"Memory","statWindow":300,)"
            R"("stepDownCoolDownSecs":600,"stepUpCoolDownSecs":300,"upperThreshold":86},)"
            R"({"breachDuration":600,"instanceStepCountDown":1,"instanceStepCountUp":1,)"
            R"("lowerThreshold":30,"metricType":"JVMHeapUsage","statWindow":300,)"
            R"("stepDownCoolDownSecs":600,"stepUpCoolDownSecs":300,"upperThreshold":80}])");
  EXPECT_EQ(console.Transcript().find("Number of instance"), std::string::npos);
  EXPECT_NE(console.Transcript().find("Upper threshold to trigger scaling out([86...100])> \n"
                                      "Incorrect input. The input must be an integer."),
            std::string::npos);
}

TEST_F(CreateTriggersTest, UpperThresholdMovesAboveTheLowerOne) {
  struct Case {
    std::int64_t lower;
    std::string constraint;
    std::string prompt;
  };
  // The bottom is the larger of the constraint's minimum and lower + 1: 50 gives 51, but 20 gives
  // 60 where the minimum is 60. The top caps it, so 100 gives 100 and not 101. A default below the
  // new bottom is dropped: 80 stays above 50 but not above 80, where the bottom is 81.
  const Case cases[] = {
      {50, "80,x,100", "([51...100], default: 80)"},
      {85, "80,x,100", "([86...100])"},
      {80, "80,x,100", "([81...100])"},
      {100, "80,x,100", "([100...100])"},
      {20, "80,60,100,%", "([60...100]%, default: 80%)"},
      {20, "x,x,x", "(>=21)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint + " above " + std::to_string(c.lower));
    Console console("");
    Result<std::int64_t> upper = getUpperThreshold(console.ui, c.lower, c.constraint);
    ASSERT_FALSE(upper.has_value());
    EXPECT_EQ(console.Transcript(), "Upper threshold to trigger scaling out" + c.prompt + "> \n");
  }
}

TEST_F(CreateTriggersTest, StepCountTopTakesTheMaximumOnlyWhenUnbounded) {
  struct Case {
    std::string constraint;
    std::string adjusted;
  };
  // With a maximum of 5, an x in third place becomes 5 - 1 = 4. A top that is given stays, as 3
  // does, and a text of two parts gets none. The first case also reduces the unit to
  // "instance(s)".
  const Case cases[] = {
      {"1,1,x,instance(s)/percent", "1,1,4,instance(s)"},
      {"x,1,x", "x,1,4"},  // the default stays without one
      {"x,x,x", "x,x,4"},
      {"1,1,3", "1,1,3"},
      {"1,1", "1,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    EXPECT_EQ(stepCountConstraint(5, c.constraint), c.adjusted);
  }
}

TEST_F(CreateTriggersTest, DefaultsWithNothingToChooseEndTheCommand) {
  struct Case {
    std::string name;
    std::function<void(models::DefaultValues&)> change;
    std::string error;
  };
  // An empty list is an error in its own right. Only a type with no list at all (nullopt) goes on
  // to the metrics of default, and it fails if those are absent too.
  const Case cases[] = {
      {"no rule constraints", [](models::DefaultValues& d) { d.ValueConstraints.reset(); },
       "Invalid default values from server side: no constraints for policy triggers."},
      {"empty rule constraints", [](models::DefaultValues& d) { d.ValueConstraints->clear(); },
       "Invalid default values from server side: no constraints for policy triggers."},
      {"no types", [](models::DefaultValues& d) { d.AppTypeMetricMapping->clear(); },
       "Invalid default values from server side: no application types."},
      {"an empty list, whatever default offers",
       [](models::DefaultValues& d) {
         d.AppTypeMetricMapping = {
             {{"Go", std::vector<std::string>{}}, {"default", std::vector<std::string>{"Memory"}}}};
       },
       "Invalid default values from server side: no metric types for application type Go."},
      {"no list and no default",
       [](models::DefaultValues& d) {
         d.AppTypeMetricMapping = {{{"Go", std::nullopt}}};
       },
       "Invalid default values from server side: no metric types for application type Go."},
      {"no list and none for default either",
       [](models::DefaultValues& d) {
         d.AppTypeMetricMapping = {{{"Go", std::nullopt}, {"default", std::nullopt}}};
       },
       "Invalid default values from server side: no metric types for application type Go."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    models::DefaultValues defaults = serviceDefaults();
    c.change(defaults);
    Console console("0\n");
    Result<std::string> written = rules(console, defaults, 5);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().Message(), c.error);
  }
}

TEST_F(CreateTriggersTest, TypeWithoutAListOfItsOwnOffersTheMetricsOfDefault) {
  models::DefaultValues defaults = serviceDefaults();
  (*defaults.AppTypeMetricMapping)["Java"] = std::nullopt;  // null from the service
  // The answers run out after the metric, so the command cannot finish; only the transcript up to
  // that point matters and the result is dropped.
  Console console("0\n0\n");
  (void)rules(console, defaults, 5);
  EXPECT_NE(console.Transcript().find("Choose one of the application types above:> 0\n"
                                      "\nPlease select a metric type:\n"
                                      "[0] Memory\n"
                                      "Choose one of the metric types above:> 0\n"),
            std::string::npos)
      << console.Transcript();
}

TEST_F(CreateTriggersTest, ServiceErrorIsReturnedBeforeAnyQuestion) {
  Console console("0\n");
  PolicyDraft policy;
  sdk::common::Status error = setPolicyTriggers(
      console.ui, []() -> Result<models::DefaultValues> { return std::unexpected(Error("boom")); },
      policy, 5);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message(), "boom");
  // The heading is printed before the source is called, and no question follows it when the source
  // fails.
  EXPECT_EQ(console.Transcript(), "Creating policy triggers...\n");
  EXPECT_FALSE(policy.members.contains("policyTriggers"));
}

}  // namespace
}  // namespace as::plugin::commands::create
