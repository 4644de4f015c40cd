/*
 * Compares the streamed history table, byte for byte, with a general table built from the same
 * cells, under colour on and off, different limits on kept rows and a body that has to be read
 * twice. Expected output comes from one helper that formats each record through the same cell and
 * time functions, so these comparisons cover layout and row handling, while the last test checks
 * the wording of one event. Locale, time zone and colour are process-wide: the fixture fixes the
 * first two, and each test that prints sets the third.
 */
#include "as/plugin/commands/history_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "as/plugin/commands/history_cells.h"
#include "as/plugin/commands/history_command.h"
#include "as/plugin/commands/history_time.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/json/decode.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/table.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands {
namespace {

using models::HistoryRecord;
using models::HistoryResponse;
using sdk::tarvenn::terminal::SetColorEnabled;
using sdk::tarvenn::terminal::StringOutput;

class HistoryTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last test compares an English sentence, so the language must not come from the machine.
    i18n::InitT([] { return std::string("en_US"); });
    sdk::i18n::ResetT();
    setenv("TZ", "Asia/Kolkata", 1);
    // tzset makes the C library take up the changed TZ; without it local times could still use the
    // zone read earlier.
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
    sdk::tarvenn::terminal::InitColorSupport();
  }
};

// Times derive from the counts, so rows differ in more than their text: before 1 and after 3 give
// a start of 1488391203000 and an end 1500 ms later, while before 9 makes the action last 13.5 s.
HistoryRecord record(std::string status, std::string metrics, std::int64_t before,
                     std::int64_t after) {
  HistoryRecord made;
  made.StartTime = 1488391200000 + after * 1000;
  made.EndTime = made.StartTime + 1500 * before;
  made.Status = std::move(status);
  made.InstancesBefore = before;
  made.InstancesAfter = after;
  made.Trigger.Metrics = std::move(metrics);
  made.Trigger.ThresholdType = "upper";
  made.Trigger.Threshold = 80;
  made.Trigger.BreachDuration = 120;
  return made;
}

// The table a PrintableTable prints from the cells one by one: what the
// streamed table must print, byte for byte.
std::string printableTable(const std::vector<HistoryRecord>& records) {
  StringOutput out;
  sdk::tarvenn::terminal::PrintableTable table(
      out, {i18n::T("Status"), i18n::T("Start Time"), i18n::T("Duration"), i18n::T("Event"),
            i18n::T("Description"), i18n::T("Instances After")});
  for (const HistoryRecord& row : records) {
    std::string status, event, description;
    HistoryCells cells;
    cells.AppendStatus(status, row.Status);
    cells.AppendEvent(event, row);
    cells.AppendDescription(description, row.InstancesBefore, row.InstancesAfter);
    table.Add({status, formatRFC1123Time(row.StartTime), getDuration(row.StartTime, row.EndTime),
               event, description, std::to_string(row.InstancesAfter)});
  }
  table.Print();
  return out.Text();
}

TEST_F(HistoryTableTest, PrintsWhatAPrintableTableOfTheSameRowsPrints) {
  HistoryRecord recurring = record("REALIZING", "", 2, 2);
  recurring.ScheduleType = "RECURRING";
  HistoryRecord change = record("FAILED", "", 9, 1);
  change.Trigger.TriggerType = "PolicyChange";
  const std::vector<HistoryRecord> records = {
      record("COMPLETED", "Memory", 1, 3),
      record("COMPLETED", "ResponseTime", 3, 1),
      record("", "\xe5\x86\x85\xe5\xad\x98", 1, 12),  // wide characters
      record("OTHER", "two\nlines", 4, 4),            // a cell of two lines
      recurring,
      change,
  };
  for (bool colours : {false, true}) {
    SCOPED_TRACE(colours ? "colours" : "plain");
    SetColorEnabled(colours);
    StringOutput out;
    StringOutput errors;
    sdk::tarvenn::terminal::StringInput in("");
    sdk::tarvenn::terminal::UI ui(in, out, errors);
    // The records go through the command's own print function here, not through HistoryTable
    // directly, and only standard output is compared.
    translateHistory(HistoryResponse{records, 0}, ui);
    EXPECT_EQ(out.Text(), printableTable(records));
  }
}

// Rows are kept while they are small; beyond the limit the page is read
// again. Either way the table is the same.
TEST_F(HistoryTableTest, PrintsTheSameWithRowsKeptOrReadAgain) {
  std::vector<HistoryRecord> records;
  for (int i = 0; i < 40; ++i) {
    // The periods 3, 2, 7 and 11 differ, so cell widths and contents vary along the page: row 0 is
    // FAILED, Memory, 1 to 1, and row 8 is COMPLETED, Memory, 2 to 9.
    records.push_back(record(i % 3 == 0 ? "FAILED" : "COMPLETED", i % 2 == 0 ? "Memory" : "",
                             i % 7 + 1, i % 11 + 1));
  }
  SetColorEnabled(false);
  const std::string expected = printableTable(records);
  const std::size_t limits[] = {
      0,                             // nothing kept
      2000,                          // the limit reached half-way
      HistoryTable::kKeptRowsLimit,  // every row kept
      HistoryTable::KeptRowsLimit(HistoryTable::kLongestKeptPage + 1),  // a long page
  };
  for (std::size_t limit : limits) {
    SCOPED_TRACE(limit);
    models::HistoryPage page = models::HistoryPage::FromResponse(HistoryResponse{records, 0});
    std::optional<HistoryTable> table;
    ASSERT_FALSE(page.Read(table, limit));
    StringOutput out;
    table->Print(page, out);
    EXPECT_EQ(out.Text(), expected);
  }
}

// A text whose direct reading gives up half-way, after rows were kept and
// columns sized, is read through the tree: the table is the tree's records',
// nothing of the first reading.
TEST_F(HistoryTableTest, APageReadAgainThroughTheTreeShowsOnlyTheTreesRecords) {
  // The second element names its status twice in different case, and the whole object has two data
  // lists. The first list holds a far wider metric and count than the last, so a kept row or a
  // column width left over from it would show in the output.
  const std::string body =
      R"({"data":[{"status":"COMPLETED","instancesAfter":123456789,"trigger":{"metrics":)"
      R"("a very long metric name indeed"}},{"status":"FAILED","STATUS":"x"}],)"
      R"("data":[{"status":"FAILED","instancesAfter":2,"startTime":1,"endTime":2}]})";
  // Expected records come from decoding this text separately, so the test need not say which
  // duplicate wins.
  const auto held = sdk::common::json::DecodeFirst<HistoryResponse>(body);
  ASSERT_TRUE(held);
  SetColorEnabled(false);
  for (std::size_t limit : {std::size_t{0}, HistoryTable::kKeptRowsLimit}) {
    SCOPED_TRACE(limit);
    models::HistoryPage page(body);
    std::optional<HistoryTable> table;
    ASSERT_FALSE(page.Read(table, limit));
    StringOutput out;
    table->Print(page, out);
    EXPECT_EQ(out.Text(), printableTable(*held->Data));
  }
}

TEST_F(HistoryTableTest, KeepsTheRowsOfShortPagesOnly) {
  EXPECT_EQ(HistoryTable::KeptRowsLimit(0), HistoryTable::kKeptRowsLimit);
  EXPECT_EQ(HistoryTable::KeptRowsLimit(HistoryTable::kLongestKeptPage),
            HistoryTable::kKeptRowsLimit);
  EXPECT_EQ(HistoryTable::KeptRowsLimit(HistoryTable::kLongestKeptPage + 1), 0u);
}

TEST_F(HistoryTableTest, MetricNamesFromTheServiceAreShownWithoutTheirControlCharacters) {
  HistoryRecord hostile = record("COMPLETED", "mem\x1b]0;owned\x07\x1b[2J", 1, 2);
  std::string event;
  HistoryCells().AppendEvent(event, hostile);
  // Each control byte becomes visible text: the single byte 0x1b is printed as the four characters
  // \x1b. The 80 and 120 come from record().
  EXPECT_EQ(event, "mem\\x1b]0;owned\\x07\\x1b[2J is higher than 80 for 120 seconds.");
}

}  // namespace
}  // namespace as::plugin::commands
