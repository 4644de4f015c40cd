/*
 * Covers the two forms in which a policy is held. Policy has fixed fields: it drops keys it does
 * not know, writes its fields in a set order and refuses a value of the wrong kind with the path
 * of the field. PolicyDocument takes an object with keys of any name and writes them sorted.
 * Nearly every case decodes a text and compares the encoded result exactly, so a change of field
 * order or number format shows up here.
 */
#include "as/plugin/models/policy.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"

namespace as::plugin::models {
namespace {

using sdk::common::json::Decode;
using sdk::common::json::DecodeFirst;
using sdk::common::json::Encode;
using sdk::common::json::Indent;

TEST(PolicyTest, PrintsTheServicePolicyWithTabsInFieldOrder) {
  // DecodeFirst stops after the first JSON value, which is why the trailing text does no harm.
  // "InstanceMinCount" still reaches its field despite the capital, and "extra" is dropped.
  sdk::common::Result<Policy> policy = DecodeFirst<Policy>(R"({
    "InstanceMinCount": 1, "instanceMaxCount": 4, "policyState": "ENABLED", "extra": 1,
    "policyTriggers": [{"metricType": "Memory", "statWindow": 300, "breachDuration": 600,
      "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
      "instanceStepCountUp": 2, "stepDownCoolDownSecs": 300, "stepUpCoolDownSecs": 300,
      "scaleInAdjustment": "", "scaleOutAdjustment": "changePercentage"}],
    "schedules": {"timezone": "Asia/Shanghai", "specificDate": [],
      "recurringSchedule": [{"type": "RECURRING", "minInstCount": 1, "maxInstCount": 5,
        "repeatOn": "[\"1\",\"3\",\"4\"]", "startTime": "08:00", "endTime": "20:00",
        "timeZone": "Asia/Shanghai"}]}} trailing text)");
  ASSERT_TRUE(policy) << policy.error().Message();
  // The adjustments are written only when set: the empty scaleInAdjustment disappears, while
  // policyId, missing from the input, is written empty. repeatOn is a string that itself holds a
  // JSON array, so its quotes come out escaped. recurringSchedule precedes specificDate although
  // the input has them the other way round.
  EXPECT_EQ(Encode(*policy, Indent::kTab),
            "{\n"
            "\t\"policyState\": \"ENABLED\",\n"
            "\t\"policyId\": \"\",\n"
            "\t\"instanceMinCount\": 1,\n"
            "\t\"instanceMaxCount\": 4,\n"
            "\t\"policyTriggers\": [\n"
            "\t\t{\n"
            "\t\t\t\"metricType\": \"Memory\",\n"
            "\t\t\t\"statWindow\": 300,\n"
            "\t\t\t\"breachDuration\": 600,\n"
            "\t\t\t\"lowerThreshold\": 30,\n"
            "\t\t\t\"upperThreshold\": 80,\n"
            "\t\t\t\"instanceStepCountDown\": 1,\n"
            "\t\t\t\"instanceStepCountUp\": 2,\n"
            "\t\t\t\"stepDownCoolDownSecs\": 300,\n"
            "\t\t\t\"stepUpCoolDownSecs\": 300,\n"
            "\t\t\t\"scaleOutAdjustment\": \"changePercentage\"\n"
            "\t\t}\n"
            "\t],\n"
            "\t\"schedules\": {\n"
            "\t\t\"timezone\": \"Asia/Shanghai\",\n"
            "\t\t\"recurringSchedule\": [\n"
            "\t\t\t{\n"
            "\t\t\t\t\"type\": \"RECURRING\",\n"
            "\t\t\t\t\"minInstCount\": 1,\n"
            "\t\t\t\t\"maxInstCount\": 5,\n"
            "\t\t\t\t\"repeatOn\": \"[\\\"1\\\",\\\"3\\\",\\\"4\\\"]\",\n"
            "\t\t\t\t\"startTime\": \"08:00\",\n"
            "\t\t\t\t\"endTime\": \"20:00\",\n"
            "\t\t\t\t\"timeZone\": \"Asia/Shanghai\"\n"
            "\t\t\t}\n"
            "\t\t],\n"
            "\t\t\"specificDate\": []\n"
            "\t}\n"
            "}");
}

TEST(PolicyTest, AbsentNullAndEmptyListsAndSchedulesShowInCompactOutput) {
  struct Case {
    std::string input;
    std::string written;
  };
  // Missing and null give the same output, null, but [] stays [] and {} becomes a full schedules
  // object with null lists inside. An empty trigger is written with nine fields and without the
  // two adjustments.
  const Case cases[] = {
      {R"({"instanceMinCount":1})",
       R"({"policyState":"","policyId":"","instanceMinCount":1,"instanceMaxCount":0,)"
       R"("policyTriggers":null,"schedules":null})"},
      {R"({"policyTriggers":null,"schedules":null})",
       R"({"policyState":"","policyId":"","instanceMinCount":0,"instanceMaxCount":0,)"
       R"("policyTriggers":null,"schedules":null})"},
      {R"({"policyTriggers":[],"schedules":{}})",
       R"({"policyState":"","policyId":"","instanceMinCount":0,"instanceMaxCount":0,)"
       R"("policyTriggers":[],"schedules":{"timezone":"","recurringSchedule":null,)"
       R"("specificDate":null}})"},
      {R"({"policyTriggers":[{}]})",
       R"({"policyState":"","policyId":"","instanceMinCount":0,"instanceMaxCount":0,)"
       R"("policyTriggers":[{"metricType":"","statWindow":0,"breachDuration":0,)"
       R"("lowerThreshold":0,"upperThreshold":0,"instanceStepCountDown":0,"instanceStepCountUp":0,)"
       R"("stepDownCoolDownSecs":0,"stepUpCoolDownSecs":0}],"schedules":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    sdk::common::Result<Policy> policy = Decode<Policy>(c.input);
    // A failed ASSERT leaves the whole test, so the cases after a refused input do not run.
    ASSERT_TRUE(policy) << policy.error().Message();
    EXPECT_EQ(Encode(*policy), c.written);
  }
}

TEST(PolicyTest, WrongKindsFromTheServiceAreDecodingErrors) {
  struct Case {
    std::string input;
    std::string message;
  };
  // Nothing is converted: 1.5 is not cut to 1, "300" is not read as a number, and repeatOn must be
  // a string holding an array, not an array. A number that does not fit int64 is quoted in the
  // message; other kinds are only named. With an array at the top no field has been reached, so
  // the message speaks of a value of type Policy.
  const Case cases[] = {
      {R"({"instanceMinCount":1.5})",
       "json: cannot unmarshal number 1.5 into field Policy.instanceMinCount of type int64"},
      {R"({"policyTriggers":[{"statWindow":"300"}]})",
       "json: cannot unmarshal string into field Policy.policyTriggers.statWindow of type int64"},
      {R"({"schedules":{"recurringSchedule":[{"repeatOn":[1,2]}]}})",
       "json: cannot unmarshal array into field Policy.schedules.recurringSchedule.repeatOn of "
       "type string"},
      {R"({"policyState":true})",
       "json: cannot unmarshal bool into field Policy.policyState of type string"},
      {R"([{"instanceMinCount":1}])", "json: cannot unmarshal array into value of type Policy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    sdk::common::Result<Policy> policy = Decode<Policy>(c.input);
    // This has to end the test on success, because the next line reads an error that only a failed
    // result has.
    ASSERT_FALSE(policy);
    EXPECT_EQ(policy.error().Message(), c.message);
  }
}

TEST(PolicyDocumentTest, IsSentSortedWithNumbersThroughDoubleAndIntegersExact) {
  struct Case {
    std::string file;
    std::string body;  // empty: the file is refused
  };
  // Fractions and exponents are rewritten in shortest form (2.50 as 2.5, 0.0000001 as 1e-7), while
  // the id keeps all its digits; a double would turn it into 1234567890123456768. The characters <
  // and & are escaped inside strings, keys included. A bare null is accepted, but an array, a
  // string, a second value after the first or a cut-off object is refused.
  const Case cases[] = {
      {R"({"b":1,"a":2.50})", R"({"a":2.5,"b":1})"},
      {R"({"id":1234567890123456789,"big":1e21,"tiny":0.0000001,"x":{"<":"&"}})",
       R"({"big":1e+21,"id":1234567890123456789,"tiny":1e-7,"x":{"\u003c":"\u0026"}})"},
      {"null", "null"},
      {"[]", ""},
      {R"("text")", ""},
      {R"({"a":1} {"b":2})", ""},
      {"{", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    sdk::common::Result<PolicyDocument> document = Decode<PolicyDocument>(c.file);
    if (c.body.empty()) {
      EXPECT_FALSE(document);
    } else {
      ASSERT_TRUE(document) << document.error().Message();
      EXPECT_EQ(Encode(*document), c.body);
    }
  }
}

}  // namespace
}  // namespace as::plugin::models
