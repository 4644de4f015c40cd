#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::tarvenn::terminal {

// The column widths of a table and the layout of its lines, for tables kept
// row by row (PrintableTable) and for tables too long to keep, which are
// measured in one pass over their rows and printed in a second.
//
// Widths are display columns measured without colour sequences, and they
// only grow. Every cell is followed by three blanks; cells of all columns
// but the last are padded to the column's width. A content cell of several
// lines (joined by "\n") spreads over as many lines, the other cells empty
// on the extra lines; header cells are taken as they are.
class TableLayout {
 public:
  enum class Style {
    kHeader,   // every cell in the header colour
    kContent,  // the first cell in the row colour
  };

  explicit TableLayout(std::size_t columns) : widths_(columns, 0) {}

  std::size_t Columns() const { return widths_.size(); }

  // Widens the columns to fit `cells`; cells beyond the last column are
  // not measured.
  void Fit(std::span<const std::string_view> cells, Style style);

  // Appends the line (or, for content cells with line feeds, the lines) of
  // one row, each ending in "\n". A content row without cells has no line;
  // the header line is written even without cells.
  void AppendRow(std::string& out, std::span<const std::string_view> cells, Style style) const;

 private:
  void appendLine(std::string& out, std::span<const std::string_view> cells, Style style) const;

  std::vector<std::size_t> widths_;
};

// The display width of a cell: DisplayWidth without colour sequences.
std::size_t CellWidth(std::string_view cell);

}  // namespace sdk::tarvenn::terminal
