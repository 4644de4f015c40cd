/*
 * Checks a store for table rows that gives back the cells as added, in order, while they fit a
 * limit. Once a row goes past it, the store drops what it had, reports itself incomplete and
 * ignores later rows until Clear.
 */
#include "as/plugin/commands/kept_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace as::plugin::commands {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows keptRows(const KeptRows& kept) {
  Rows rows;
  kept.ForEach([&rows](std::span<const std::string_view> cells) {
    rows.emplace_back(cells.begin(), cells.end());
  });
  return rows;
}

void add(KeptRows& kept, const std::vector<std::string>& row) {
  const std::vector<std::string_view> cells(row.begin(), row.end());
  kept.Add(cells);
}

TEST(KeptRowsTest, GivesBackEveryRowAsAddedUntilTheLimit) {
  const Rows rows = {
      {"COMPLETED", "", "1m3s"},
      {},  // a row without cells
      {std::string(100000, 'x'), "wider than a block"},
      {"\xe5\x86\x85\xe5\xad\x98", "two\nlines"},
  };
  KeptRows kept(1 << 20);
  for (const auto& row : rows) add(kept, row);
  EXPECT_TRUE(kept.Complete());
  EXPECT_EQ(kept.Size(), rows.size());
  EXPECT_EQ(keptRows(kept), rows);

  // Past the limit every row is dropped, and stays so until cleared.
  KeptRows small(64);
  add(small, {"first", "row"});
  // These 100 bytes pass the limit of 64, which also drops the first row; the short row after it
  // is refused although it would fit alone.
  add(small, {std::string(100, 'y')});
  add(small, {"short"});
  EXPECT_FALSE(small.Complete());
  EXPECT_EQ(small.Size(), 0u);
  EXPECT_EQ(keptRows(small), Rows{});
  small.Clear();
  add(small, {"again"});
  EXPECT_TRUE(small.Complete());
  EXPECT_EQ(keptRows(small), (Rows{{"again"}}));
}

}  // namespace
}  // namespace as::plugin::commands
