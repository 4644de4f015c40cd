/*
 * Checks that a history page prints as the same indented JSON whether its text was kept while
 * reading or has to be produced by a second reading. Each case builds a response in memory, turns
 * it into a page, reads the page into a HistoryJson under a given limit and prints from both; the
 * expected text comes from encoding the whole response at once. The page must outlive the
 * printing, since it may be read again there.
 */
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

// Odd records carry markup characters, quotes, a line feed and a byte that is not UTF-8, and all
// carry U+2028 in the metrics, so both writers must escape or replace alike for the documents to
// match.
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
  };
  const Case cases[] = {
      {"every record kept", records(40), HistoryJson::kKeptTextLimit},
      {"nothing kept", records(40), 0},
      {"the limit reached half-way", records(40), 4000},
      {"the limit reached by the last record", records(2), 600},
      {"a long page", records(40), HistoryJson::KeptTextLimit(HistoryJson::kLongestKeptPage + 1)},
      {"one record", records(1), HistoryJson::kKeptTextLimit},
      {"an empty list", records(0), HistoryJson::kKeptTextLimit},
      {"no list", std::nullopt, HistoryJson::kKeptTextLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryResponse response{c.data, 1488600000000};
    HistoryPage page = HistoryPage::FromResponse(response);
    std::optional<HistoryJson> json;
    // Read gives a true value on failure, so the test stops before json is dereferenced.
    ASSERT_FALSE(page.Read(json, c.limit));
    StringOutput out;
    json->Print(page, out);
    EXPECT_EQ(out.Text(), document(response));
  }
}

TEST(HistoryJsonTest, KeepsTheTextOfShortPagesOnly) {
  EXPECT_EQ(HistoryJson::KeptTextLimit(0), HistoryJson::kKeptTextLimit);
  EXPECT_EQ(HistoryJson::KeptTextLimit(HistoryJson::kLongestKeptPage), HistoryJson::kKeptTextLimit);
  EXPECT_EQ(HistoryJson::KeptTextLimit(HistoryJson::kLongestKeptPage + 1), 0u);
}

}  // namespace
}  // namespace as::plugin::commands
