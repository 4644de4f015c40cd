#pragma once

#include <string>
#include <vector>

#include "as/plugin/commands/history_cells.h"
#include "as/plugin/models/history_page.h"
#include "sdk/tarvenn/terminal/table_layout.h"

namespace sdk::tarvenn::terminal {
class OutputStream;
}

namespace as::plugin::commands {

// history-show's table for histories of any length. The rows are not kept:
// Measure sees each record once to size the columns, Print formats every
// record again and writes the table through one buffer. The result is the
// table a PrintableTable of the same rows prints.
class HistoryTable {
 public:
  HistoryTable();

  // Widens the columns for the row of `record`.
  void Measure(const models::HistoryRecord& record);
  // Forgets what Measure saw (the records are about to be measured again).
  void Restart();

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
};

}  // namespace as::plugin::commands
