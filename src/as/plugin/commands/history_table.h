#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "as/plugin/commands/history_cells.h"
#include "as/plugin/commands/kept_rows.h"
#include "as/plugin/models/history_page.h"
#include "sdk/tarvenn/terminal/table_layout.h"

namespace sdk::tarvenn::terminal {
class OutputStream;
}

namespace as::plugin::commands {

// history-show's table for histories of any length. Add sees each record
// once, as the page is first read, to size the columns; Print writes the
// table through one buffer. The rows of a short page are kept, compactly,
// as they are added, and Print prints those; the rows of a long page are
// not kept (they would add to the memory its text takes), and Print reads
// and formats every record again. The result is the table a PrintableTable
// of the same rows prints. No cell is wider than the cap (kMaxCellWidth
// unless AS_HISTORY_CELL_WIDTH says otherwise; 0 is no cap): a wider one is
// cut and ends in "…", so that the table stays within a small multiple of
// the answer's size.
//
//   std::optional<HistoryTable> table;
//   page.Read(table, HistoryTable::KeptRowsLimit(page.TextBytes()), cap);
//   table->Print(page, out);
class HistoryTable {
 public:
  // The environment variable that moves the cap of a cell's width.
  static constexpr std::string_view kCellWidthVariable = "AS_HISTORY_CELL_WIDTH";

  // Kept rows take at most this many bytes by default: some 15,000 rows.
  static constexpr std::size_t kKeptRowsLimit = 2 * 1024 * 1024;
  // The longest page text whose rows are kept: some 13,000 records.
  static constexpr std::size_t kLongestKeptPage = 4 * 1024 * 1024;

  explicit HistoryTable(std::size_t keptRowsLimit = kKeptRowsLimit,
                        std::size_t maxCellWidth = sdk::tarvenn::terminal::kMaxCellWidth);

  // The cap of AS_HISTORY_CELL_WIDTH, or kMaxCellWidth when it is unset;
  // aborts with a configuration error when it is not a whole number.
  static std::size_t MaxCellWidthSetting();

  // The limit of kept rows for a page of `textBytes` bytes of text: none
  // beyond kLongestKeptPage.
  static std::size_t KeptRowsLimit(std::size_t textBytes);

  // Widens the columns for the row of `record` (and keeps the row).
  void Add(const models::HistoryRecord& record);

  // Writes the header line and one row per record of `page` to `out`.
  void Print(const models::HistoryPage& page, sdk::tarvenn::terminal::OutputStream& out);

 private:
  // The cells of `record`'s row, in `row_`.
  void formatRow(const models::HistoryRecord& record);

  HistoryCells cells_;
  std::vector<std::string> headers_;
  sdk::tarvenn::terminal::TableLayout layout_;
  std::string row_;
  std::string_view cellViews_[HistoryCells::kColumns];

  KeptRows kept_;
};

}  // namespace as::plugin::commands
