/*
 * Checks that history records are written as one exact JSON document, member order and escapes
 * included, and that a range on the start time picks which records appear.
 */
#include "sandbox/engine/history_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sandbox {
namespace {

using nlohmann::json;

TEST(HistoryAnswerTest, WritesTheServiceDocumentWithinTheRange) {
  HistoryRecord record{1000,
                       2000,
                       "COMPLETED",
                       "",
                       1,
                       2,
                       "",
                       "zone \"x\"\n",
                       HistoryTrigger{600, "Memory", 80, "upper", "MonitorEvent"}};
  HistoryRecord later = record;
  later.startTime = 5000;
  // later starts at 5000, one past the upper bound of 4999, so only record is written; the empty
  // lower bound lets the range begin anywhere.
  const std::string body = HistoryAnswerJson({later, record}, {std::nullopt, 4999}, 7);
  EXPECT_EQ(body,
            R"({"data":[{"startTime":1000,"endTime":2000,"status":"COMPLETED","errorCode":"",)"
            R"("instancesBefore":1,"instancesAfter":2,"scheduleType":"",)"
            R"("timezone":"zone \"x\"\u000a","trigger":{"breachDuration":600,)"
            R"("metrics":"Memory","threshold":80,"thresholdType":"upper",)"
            R"("triggerType":"MonitorEvent"}}],"timestamp":7})");
  // Both bounds are inclusive: the records starting at exactly 1000 and 5000 are kept.
  EXPECT_EQ(json::parse(HistoryAnswerJson({later, record}, {1000, 5000}, 7))["data"].size(), 2u);
  EXPECT_EQ(HistoryAnswerJson({}, {}, 0), R"({"data":[],"timestamp":0})");
}

}  // namespace
}  // namespace sandbox
