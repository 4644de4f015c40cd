/*
 * Prints history records as a table in two passes, since the column widths must be known before
 * the first line goes out. Add formats one record into the shared row_, widens the layout and
 * offers the cells to kept_; Print then fits the headers and writes the rows. A record not passed
 * to Add before Print has no say in the widths.
 */
#include "as/plugin/commands/history_table.h"

#include "sdk/tarvenn/terminal/limit_setting.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace as::plugin::commands {
namespace {

using sdk::tarvenn::terminal::TableLayout;

// Output is handed to the stream in pieces of about this size.
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

HistoryTable::HistoryTable(std::size_t keptRowsLimit, std::size_t maxCellWidth)
    : headers_(cells_.Headers()),
      layout_(HistoryCells::kColumns, maxCellWidth),
      kept_(keptRowsLimit) {}

std::size_t HistoryTable::MaxCellWidthSetting() {
  return sdk::tarvenn::terminal::CountSetting(kCellWidthVariable,
                                              sdk::tarvenn::terminal::kMaxCellWidth);
}

void HistoryTable::formatRow(const models::HistoryRecord& record) {
  std::size_t ends[HistoryCells::kColumns];
  cells_.AppendRow(row_, ends, record);
  std::size_t start = 0;
  for (std::size_t i = 0; i < HistoryCells::kColumns; ++i) {
    // ends[i] is the offset just past cell i: ends of 3 and 8 give bytes 0-2 and 3-7. The views
    // point into row_, so they hold only until the next formatRow.
    cellViews_[i] = std::string_view(row_).substr(start, ends[i] - start);
    start = ends[i];
  }
}

std::size_t HistoryTable::KeptRowsLimit(std::size_t textBytes) {
  return textBytes > kLongestKeptPage ? 0 : kKeptRowsLimit;
}

void HistoryTable::Add(const models::HistoryRecord& record) {
  formatRow(record);
  layout_.Fit(cellViews_, TableLayout::Style::kContent);
  kept_.Add(cellViews_);
}

void HistoryTable::Print(const models::HistoryPage& page,
                         sdk::tarvenn::terminal::OutputStream& out) {
  const std::vector<std::string_view> headers(headers_.begin(), headers_.end());
  layout_.Fit(headers, TableLayout::Style::kHeader);
  std::string text;
  text.reserve(kChunk + 4096);
  layout_.AppendRow(text, headers, TableLayout::Style::kHeader);
  const auto appendRow = [&](std::span<const std::string_view> cells) {
    layout_.AppendRow(text, cells, TableLayout::Style::kContent);
    if (text.size() >= kChunk) {
      out.Write(text);
      text.clear();
    }
  };
  // The counts are compared because kept_ also reports itself complete when only some of the
  // page's records were added.
  if (kept_.Complete() && kept_.Size() == page.Size()) {
    kept_.ForEach(appendRow);
  } else {
    page.ForEachRecord([&](const models::HistoryRecord& record) {
      formatRow(record);
      appendRow(cellViews_);
    });
  }
  if (!text.empty()) out.Write(text);
}

}  // namespace as::plugin::commands
