// The parts of policy-show that need no server: the metric words, the step
// forms and the day list.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "as/plugin/commands/metrics.h"
#include "as/plugin/commands/show_command.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/models/policy.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace {

using as::plugin::commands::MetricLabel;
using as::plugin::commands::MetricUnit;
using as::plugin::commands::printPolicy;
using as::plugin::commands::weekDays;

// Fixes the language to English and turns colour off, since the tests compare whole texts; tests
// that need another language call InitT again themselves.
class ShowPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    as::plugin::i18n::InitT([] { return std::string("en_US"); });
    sdk::i18n::ResetT();
    sdk::tarvenn::terminal::SetColorEnabled(false);
  }
  // The chosen language is process-wide, and some tests end with Korean or Chinese bound, so it is
  // reset here.
  void TearDown() override { as::plugin::i18n::ResetT(); }

  // Runs printPolicy on in-memory streams and returns what went to standard output. Anything
  // written to the error stream fails the calling test.
  std::string Printed(const as::plugin::models::Policy& policy) {
    sdk::tarvenn::terminal::StringInput in("");
    sdk::tarvenn::terminal::StringOutput out;
    sdk::tarvenn::terminal::StringOutput err;
    sdk::tarvenn::terminal::UI ui(in, out, err);
    printPolicy(ui, policy);
    EXPECT_EQ(err.Text(), "");
    return out.Text();
  }
};

TEST_F(ShowPolicyTest, MetricLabelsAndUnits) {
  struct Case {
    std::string_view type;
    std::string_view label;
    std::string_view unit;
  };
  // Units bring their own leading space where one is wanted, so they can go straight after the
  // number: 80% but 200 ms. An unknown type is its own label and has an empty unit, so it can
  // still be shown.
  const Case cases[] = {
      {"Memory", "Memory", "%"},
      {"HeapUsage", "Heap utilization", "%"},
      {"Throughput", "Throughput", " requests/s"},
      {"ResponseTime", "Response Time", " ms"},
      {"JVMHeapUsage", "JVM Heap utilization", ""},
      {"CPU", "CPU", ""},
      {"memory", "memory", ""},  // names are matched exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(MetricLabel(c.type), c.label);
    EXPECT_EQ(MetricUnit(c.type), c.unit);
  }
}

TEST_F(ShowPolicyTest, MetricWordsFollowTheLocale) {
  as::plugin::i18n::InitT([] { return std::string("de_DE"); });
  // Without this check the next one would also pass if no German text were found, as both sides
  // would then give the same English words.
  EXPECT_NE(MetricLabel("ResponseTime"), "Response Time");
  EXPECT_EQ(MetricLabel("ResponseTime"), as::plugin::i18n::T("Response Time"));
  EXPECT_EQ(MetricUnit("Throughput"), as::plugin::i18n::T(" requests/s"));
  // Korean attaches units to their numbers.
  as::plugin::i18n::InitT([] { return std::string("ko_KR"); });
  EXPECT_EQ(MetricUnit("Throughput"), "건/초");
  EXPECT_EQ(MetricUnit("ResponseTime"), "ms");
  EXPECT_EQ(MetricUnit("Memory"), "%");
}

TEST_F(ShowPolicyTest, WeekDaysNeverFail) {
  struct Case {
    std::string_view repeatOn;
    std::string_view days;
  };
  // The argument is JSON text: only an array counts, and in it only strings of one digit from 1 to
  // 7. In the fourth case the number 1 and the null are passed over, so "3" alone gives Wed. Text
  // that does not parse as a whole, such as an array with a word after it, gives an empty result
  // instead of an error.
  const Case cases[] = {
      {R"(["1","2","3","4","5","6","7"])", "Mon, Tue, Wed, Thr, Fri, Sat, Sun"},
      {R"(["7","1","7"])", "Sun, Mon, Sun"},              // list order, duplicates kept
      {R"(["1","4","9"])", "Mon, Thr"},                   // out of range skipped
      {R"(["0","01"," 1","1.0","",1,null,"3"])", "Wed"},  // only the seven digits count
      {R"([])", ""},
      {"null", ""},
      {"", ""},
      {"not json", ""},
      {R"(["1","2"] trailing)", ""},
      {R"({"1":"1"})", ""},
      {R"("1")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeatOn);
    EXPECT_EQ(weekDays(c.repeatOn), c.days);
  }
}

TEST_F(ShowPolicyTest, WeekDaysAreListedAsTheLanguageWritesLists) {
  const std::string_view repeatOn = R"(["1","3","5"])";
  struct Case {
    std::string locale;
    std::string_view days;
  };
  // The separator belongs to the language as the day names do: a comma and a space in German and
  // Korean, one wide mark in Japanese and Chinese.
  const Case cases[] = {
      {"de_DE", "Mo, Mi, Fr"},
      {"ko_KR", "월, 수, 금"},
      {"ja_JA", "月、水、金"},
      {"zh_Hans", "周一、周三、周五"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    as::plugin::i18n::InitT([&c] { return c.locale; });
    EXPECT_EQ(weekDays(repeatOn), c.days);
  }
}

TEST_F(ShowPolicyTest, StepsArePercentUnlessTheAdjustmentIsCapacity) {
  struct Case {
    std::string_view scaleOut;
    std::string_view scaleIn;
    std::string_view addStep;
    std::string_view removeStep;
  };
  // The two directions are decided separately. An empty adjustment and the exact word
  // changeCapacity give a plain count, and the other words here give a percentage; ChangeCapacity,
  // with a capital C, gives 3%.
  const Case cases[] = {
      {"", "", "3", "2"},
      {"changeCapacity", "changeCapacity", "3", "2"},
      {"changePercentage", "changeCapacity", "3%", "2"},
      {"changeCapacity", "changePercentage", "3", "2%"},
      {"ChangeCapacity", "somethingElse", "3%", "2%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scaleOut) + "/" + std::string(c.scaleIn));
    as::plugin::models::PolicyTrigger rule;
    rule.MetricType = "Memory";
    rule.BreachDuration = 120;
    rule.LowerThreshold = 30;
    rule.UpperThreshold = 80;
    rule.InstanceStepCountUp = 3;
    rule.InstanceStepCountDown = 2;
    rule.ScaleOutAdjustment = c.scaleOut;
    rule.ScaleInAdjustment = c.scaleIn;
    as::plugin::models::Policy policy;
    policy.PolicyState = "ENABLED";
    policy.InstanceMinCount = 1;
    policy.InstanceMaxCount = 4;
    policy.PolicyTriggers.emplace({rule});
    // No schedules block: nothing follows the rule.
    EXPECT_EQ(Printed(policy),
              "The auto-scaling policy is now ENABLED.\n"
              "The number of the application instances is limited from 1 to 4.\n"
              "\n"
              "Scaling Rule 1: Memory rule\n"
              "  -Add " +
                  std::string(c.addStep) +
                  " instance(s) if average Memory exceeds 80% for 120 seconds.\n"
                  "  -Remove " +
                  std::string(c.removeStep) +
                  " instance(s) if average Memory is below 30% for 120 seconds.\n");
  }
}

}  // namespace
