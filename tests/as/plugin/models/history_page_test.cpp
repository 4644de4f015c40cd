#include "as/plugin/models/history_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"

namespace as::plugin::models {
namespace {

using sdk::common::json::DecodeFirst;
using sdk::common::json::Encode;
using sdk::common::json::Indent;

// What a page gives, in the form of the tree's HistoryResponse.
struct Outcome {
  std::string error;
  std::string document;                // page.Stream() written with tabs
  std::vector<std::string> visited;    // each record written, by the last sink made
  std::vector<std::string> revisited;  // the same through ForEachRecord
  int restarts = 0;
};

// A sink that writes down each record it is handed, and counts how many
// times it was made.
struct Recorder {
  explicit Recorder(int* made) { ++*made; }
  void Add(const HistoryRecord& record) { visited.push_back(Encode(record)); }
  std::vector<std::string> visited;
};

Outcome readPage(const std::string& body) {
  Outcome outcome;
  HistoryPage page(body);
  EXPECT_EQ(page.TextBytes(), body.size());
  std::optional<Recorder> recorder;
  int made = 0;
  const sdk::common::Status failed = page.Read(recorder, &made);
  outcome.restarts = made - 1;
  if (failed) {
    outcome.error = failed->Message();
    return outcome;
  }
  outcome.visited = recorder->visited;
  outcome.document = Encode(page.Stream(), Indent::kTab);
  page.ForEachRecord(
      [&](const HistoryRecord& record) { outcome.revisited.push_back(Encode(record)); });
  EXPECT_EQ(page.Size(), outcome.revisited.size());
  return outcome;
}

// The reference: the generic tree's reading of the same body.
Outcome readTree(const std::string& body) {
  Outcome outcome;
  auto history = DecodeFirst<HistoryResponse>(body);
  if (!history) {
    outcome.error = history.error().Message();
    return outcome;
  }
  outcome.document = Encode(*history, Indent::kTab);
  for (const HistoryRecord& record : history->Data.value_or(std::vector<HistoryRecord>{})) {
    outcome.visited.push_back(Encode(record));
  }
  outcome.revisited = outcome.visited;
  return outcome;
}

TEST(HistoryPageTest, ReadsAsTheTreeAndVisitsEveryRecordOnce) {
  struct Case {
    std::string body;
    int restarts;  // 1 where the direct reading gives the text to the tree, and
                   // the records go to a sink made anew
  };
  const Case cases[] = {
      {R"({"data":[{"startTime":1,"status":"COMPLETED","trigger":{"metrics":"Memory"}},
                   {"startTime":2,"instancesAfter":3}],"timestamp":9} trailing)",
       0},
      {R"({"timestamp":9,"data":[]})", 0},
      {R"({"data":null})", 0},
      {R"({})", 0},
      // the tree picks the exact key, or the last of two
      {R"({"Data":[{"startTime":1}],"data":[{"startTime":2},{"startTime":3}]})", 1},
      {R"({"data":[{"startTime":1}],"data":[{"startTime":2}]})", 1},
      {R"({"data":[{"status":"a"},{"status":"b","STATUS":"c"}]})", 1},
      // errors, with the tree's texts
      {R"({"data":[{"startTime":1},{"startTime":1.5}]})", 1},
      {R"({"data":[{"startTime":1}],"timestamp":"x"})", 1},
      {R"({"data":[{"startTime":1},)", 1},
      {R"([])", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Outcome page = readPage(c.body);
    const Outcome tree = readTree(c.body);
    EXPECT_EQ(page.error, tree.error);
    EXPECT_EQ(page.document, tree.document);
    EXPECT_EQ(page.visited, tree.visited);
    EXPECT_EQ(page.revisited, tree.revisited);
    EXPECT_EQ(page.restarts, c.restarts);
  }
}

TEST(HistoryPageTest, APageOfDecodedRecordsWritesAsTheResponse) {
  HistoryResponse response;
  EXPECT_EQ(Encode(HistoryPage::FromResponse(response).Stream()), Encode(response));
  response.Data = std::vector<HistoryRecord>(2);
  (*response.Data)[1].Status = "FAILED";
  response.Timestamp = 5;
  HistoryPage page = HistoryPage::FromResponse(response);
  std::optional<Recorder> recorder;
  int made = 0;
  ASSERT_FALSE(page.Read(recorder, &made));
  EXPECT_EQ(recorder->visited.size(), 2u);
  EXPECT_EQ(page.TextBytes(), 0u);
  EXPECT_TRUE(page.HasData());
  EXPECT_EQ(page.Size(), 2u);
  EXPECT_EQ(Encode(page.Stream(), Indent::kTab), Encode(response, Indent::kTab));
}

}  // namespace
}  // namespace as::plugin::models
