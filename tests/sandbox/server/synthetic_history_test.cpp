/*
 * Checks the invariants of generated scaling histories: the order and chaining of the records, the
 * kinds that occur, and the size of a large answer once it is written as JSON.
 */
#include "sandbox/server/synthetic_history.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "sandbox/engine/history_record.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr int64_t kNow = 1736942400000;  // 2025-01-15 12:00:00 UTC

TEST(SyntheticHistoryTest, GivesCountRecordsNewestFirstChainedAndRepeatable) {
  const std::vector<HistoryRecord> records = SyntheticHistory(5000, kNow);
  ASSERT_EQ(records.size(), 5000u);
  EXPECT_EQ(SyntheticHistory(5000, kNow), records);
  std::set<std::string> kinds;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const HistoryRecord& record = records[i];
    SCOPED_TRACE(i);
    EXPECT_LT(record.endTime, kNow);
    EXPECT_GT(record.endTime, record.startTime);
    EXPECT_GE(record.instancesAfter, 1);
    EXPECT_LE(record.instancesAfter, 10);
    if (i + 1 < records.size()) {
      // Index i + 1 is the older record. It must end strictly before the newer one starts, and its
      // final count is the newer one's starting count. A failed action leaves the count alone, so
      // the chain runs through failures too.
      EXPECT_LT(records[i + 1].endTime, record.startTime);
      EXPECT_EQ(records[i + 1].instancesAfter, record.instancesBefore);
    }
    if (record.status == "FAILED") {
      EXPECT_EQ(record.instancesAfter, record.instancesBefore);
      EXPECT_FALSE(record.errorCode.empty());
    }
    // Scheduled records leave both trigger fields empty, giving COMPLETED/RECURRING//. Five causes
    // with two statuses make the ten kinds below.
    kinds.insert(record.status + "/" + record.scheduleType + "/" + record.trigger.triggerType +
                 "/" + record.trigger.thresholdType);
  }
  EXPECT_EQ(kinds,
            (std::set<std::string>{"COMPLETED//MonitorEvent/upper", "COMPLETED//MonitorEvent/lower",
                                   "COMPLETED//PolicyChange/", "COMPLETED/RECURRING//",
                                   "COMPLETED/SPECIFICDATE//", "FAILED//MonitorEvent/upper",
                                   "FAILED//MonitorEvent/lower", "FAILED//PolicyChange/",
                                   "FAILED/RECURRING//", "FAILED/SPECIFICDATE//"}));
  EXPECT_TRUE(SyntheticHistory(0, kNow).empty());
}

TEST(SyntheticHistoryTest, HundredThousandRecordsMakeAbout31Megabytes) {
  const std::string body = HistoryAnswerJson(SyntheticHistory(100000, kNow), {}, kNow);
  // The bounds, 28 and 34 times 2^20 bytes, allow about 294 to 356 bytes per record.
  EXPECT_GT(body.size(), 28u << 20);
  EXPECT_LT(body.size(), 34u << 20);
  EXPECT_EQ(json::parse(body)["data"].size(), 100000u);
}

}  // namespace
}  // namespace sandbox
