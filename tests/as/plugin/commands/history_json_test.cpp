#include "as/plugin/commands/history_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/common/json/encode.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace as::plugin::commands {
namespace {

using models::HistoryPage;
using models::HistoryRecord;
using models::HistoryResponse;
using sdk::tarvenn::terminal::StringOutput;

std::vector<HistoryRecord> records(int count) {
  std::vector<HistoryRecord> made(count);
  for (int i = 0; i < count; ++i) {
    made[i].StartTime = 1488391200000 + i;
    made[i].EndTime = made[i].StartTime + 1500;
    made[i].Status = i % 2 == 0 ? "COMPLETED" : "<failed> & \"quoted\"\n\xff";
    made[i].InstancesAfter = i;
    made[i].Trigger.Metrics = "m\xe2\x80\xa8";
  }
  return made;
}

// What the indented writer gives for the held page, and a line feed.
std::string document(const HistoryResponse& response) {
  return sdk::common::json::Encode(response, sdk::common::json::Indent::kTab) + "\n";
}

// Text kept while it is short; past the limit, or for a long page, the
// page is read again. Either way the document is the same.
TEST(HistoryJsonTest, PrintsTheSameDocumentWithTextKeptOrReadAgain) {
  struct Case {
    const char* name;
    std::optional<std::vector<HistoryRecord>> data;
    std::size_t limit;
    std::size_t textBytes;  // the size of the page's text that the writer is told
  };
  const Case cases[] = {
      {"every record kept", records(40), HistoryJson::kKeptTextLimit, 10000},
      {"nothing kept", records(40), 0, 10000},
      {"the limit reached half-way", records(40), 4000, 10000},
      {"the limit reached by the last record", records(2), 600, 10000},
      {"a long page", records(40), HistoryJson::kKeptTextLimit, HistoryJson::kLongestKeptPage + 1},
      {"one record", records(1), HistoryJson::kKeptTextLimit, 10000},
      {"an empty list", records(0), HistoryJson::kKeptTextLimit, 10000},
      {"no list", std::nullopt, HistoryJson::kKeptTextLimit, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryResponse response{c.data, 1488600000000};
    const HistoryPage page = HistoryPage::FromResponse(response);
    HistoryJson json(c.limit);
    json.Expect(c.textBytes);
    page.ForEachRecord([&json](const HistoryRecord& record) { json.Keep(record); });
    StringOutput out;
    json.Print(page, out);
    EXPECT_EQ(out.Text(), document(response));
  }
}

TEST(HistoryJsonTest, ReadingAgainForgetsEarlierRecords) {
  const HistoryResponse response{records(3), 7};
  const HistoryPage page = HistoryPage::FromResponse(response);
  for (std::size_t limit : {HistoryJson::kKeptTextLimit, std::size_t{100}}) {
    SCOPED_TRACE(limit);
    HistoryJson json(limit);
    for (const HistoryRecord& record : records(5)) json.Keep(record);
    json.Restart();
    page.ForEachRecord([&json](const HistoryRecord& record) { json.Keep(record); });
    StringOutput out;
    json.Print(page, out);
    EXPECT_EQ(out.Text(), document(response));
  }
}

}  // namespace
}  // namespace as::plugin::commands
