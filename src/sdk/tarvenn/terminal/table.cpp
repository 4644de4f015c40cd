/*
 * Collects rows as one run of text with end offsets and prints them in batches of aligned lines.
 * Print turns the offsets back into views, lets the layout widen its columns for the whole batch,
 * and hands all lines to the writer in a single Write. The layout lives as long as the table, so
 * widths carry over between batches.
 */
#include "sdk/tarvenn/terminal/table.h"

#include <string_view>
#include <utility>

#include "sdk/tarvenn/terminal/streams.h"

namespace sdk::tarvenn::terminal {

PrintableTable::PrintableTable(OutputStream& writer, std::vector<std::string> headers)
    : writer_(&writer), headers_(std::move(headers)), layout_(headers_.size()) {}

PrintableTable NewTable(OutputStream& writer, std::vector<std::string> headers) {
  return PrintableTable(writer, std::move(headers));
}

void PrintableTable::Add(std::vector<std::string> cells) {
  // A row of several lines is kept whole; the layout spreads it when it is
  // measured and printed.
  if (cells.empty()) return;
  for (const std::string& cell : cells) {
    cellText_ += cell;
    // Ends are offsets into the joined text: cells "ab", "" and "c" give 2, 2 and 3.
    cellEnds_.push_back(cellText_.size());
  }
  rowEnds_.push_back(cellEnds_.size());
}

void PrintableTable::Print() {
  std::vector<std::vector<std::string_view>> rows;
  rows.reserve(rowEnds_.size());
  std::size_t cell = 0;
  std::size_t start = 0;
  for (std::size_t rowEnd : rowEnds_) {
    std::vector<std::string_view>& row = rows.emplace_back();
    for (; cell < rowEnd; ++cell) {
      row.push_back(std::string_view(cellText_).substr(start, cellEnds_[cell] - start));
      start = cellEnds_[cell];
    }
  }
  const std::vector<std::string_view> headers(headers_.begin(), headers_.end());
  // Every row is measured before any line is formatted, since even the header needs the final
  // widths.
  for (const auto& row : rows) layout_.Fit(row, TableLayout::Style::kContent);
  layout_.Fit(headers, TableLayout::Style::kHeader);

  std::string text;
  if (!headerPrinted_) {
    layout_.AppendRow(text, headers, TableLayout::Style::kHeader);
    headerPrinted_ = true;
  }
  for (const auto& row : rows) layout_.AppendRow(text, row, TableLayout::Style::kContent);
  // Cleared only after formatting, because the rows are views into this text.
  cellText_.clear();
  cellEnds_.clear();
  rowEnds_.clear();
  if (!text.empty()) writer_->Write(text);
}

}  // namespace sdk::tarvenn::terminal
