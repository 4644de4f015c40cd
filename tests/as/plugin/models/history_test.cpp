/*
 * Decodes history responses and compares what is written back character by character. That pins
 * the field order, the values given to missing fields, and the difference between a missing and an
 * empty list.
 */
#include "as/plugin/models/history.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"

namespace as::plugin::models {
namespace {

using sdk::common::json::Decode;
using sdk::common::json::Encode;
using sdk::common::json::Indent;

TEST(HistoryTest, RecordWithoutTriggerIsPrintedWithAnEmptyTriggerObject) {
  // "Timestamp" fills the field written as "timestamp", so keys match regardless of case. The
  // number must stay an integer throughout: a double would round 1700000000000123456 to
  // 1700000000000123392.
  sdk::common::Result<HistoryResponse> history = Decode<HistoryResponse>(
      R"({"Timestamp": 1700000000000123456, "data": [{"startTime": 1700000000000,
          "endTime": 0, "status": "REALIZING", "instancesBefore": 1, "instancesAfter": 2,
          "scheduleType": "RECURRING", "timezone": "UTC"}]})");
  ASSERT_TRUE(history) << history.error().Message();
  EXPECT_EQ(Encode(*history, Indent::kTab),
            "{\n"
            "\t\"data\": [\n"
            "\t\t{\n"
            "\t\t\t\"startTime\": 1700000000000,\n"
            "\t\t\t\"endTime\": 0,\n"
            "\t\t\t\"status\": \"REALIZING\",\n"
            "\t\t\t\"errorCode\": \"\",\n"
            "\t\t\t\"instancesBefore\": 1,\n"
            "\t\t\t\"instancesAfter\": 2,\n"
            "\t\t\t\"scheduleType\": \"RECURRING\",\n"
            "\t\t\t\"timezone\": \"UTC\",\n"
            "\t\t\t\"trigger\": {\n"
            "\t\t\t\t\"breachDuration\": 0,\n"
            "\t\t\t\t\"metrics\": \"\",\n"
            "\t\t\t\t\"threshold\": 0,\n"
            "\t\t\t\t\"thresholdType\": \"\",\n"
            "\t\t\t\t\"triggerType\": \"\"\n"
            "\t\t\t}\n"
            "\t\t}\n"
            "\t],\n"
            "\t\"timestamp\": 1700000000000123456\n"
            "}");
}

TEST(HistoryTest, DataListKeepsAbsentApartFromEmpty) {
  EXPECT_EQ(Encode(Decode<HistoryResponse>("{}").value()), R"({"data":null,"timestamp":0})");
  // The top level has no trigger field, so this one is dropped unread, although a number would not
  // fit the trigger object of a record.
  EXPECT_EQ(Encode(Decode<HistoryResponse>(R"({"data":[],"trigger":1})").value()),
            R"({"data":[],"timestamp":0})");
  // A fraction is refused, not cut to 80, and the path runs through the list and the nested object
  // without an index.
  EXPECT_EQ(
      Decode<HistoryResponse>(R"({"data":[{"trigger":{"threshold":80.5}}]})").error().Message(),
      "json: cannot unmarshal number 80.5 into field "
      "HistoryResponse.data.trigger.threshold of type int64");
}

}  // namespace
}  // namespace as::plugin::models
