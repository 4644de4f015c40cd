#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::tarvenn::terminal {

// The widest a table cell is shown, in display columns: a wider cell (one
// line of it) is cut to one column less and ends in "…", so that one long
// text from a server cannot pad every row of a long table to its width.
inline constexpr std::size_t kMaxCellWidth = 100;

// The column widths of a table and the layout of its lines, for tables kept
// row by row (PrintableTable) and for tables too long to keep, which are
// measured in one pass over their rows and printed in a second.
//
// Widths are display columns measured without colour sequences, and they
// only grow. Every cell is followed by three blanks; cells of all columns
// but the last are padded to the column's width. A content cell of several
// lines (joined by "\n") spreads over as many lines, the other cells empty
// on the extra lines; header cells are taken as they are. No cell line is
// wider than the layout's cap: a wider one is elided (ElideToWidth).
class TableLayout {
 public:
  enum class Style {
    kHeader,   // every cell in the header colour
    kContent,  // the first cell in the row colour
  };

  // `maxCellWidth` 0: no cap.
  explicit TableLayout(std::size_t columns, std::size_t maxCellWidth = kMaxCellWidth)
      : widths_(columns, 0), maxCellWidth_(maxCellWidth) {}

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

  // The width a cell line takes in its column: its own, or the cap.
  std::size_t capped(std::size_t width) const {
    return maxCellWidth_ != 0 && width > maxCellWidth_ ? maxCellWidth_ : width;
  }

  std::vector<std::size_t> widths_;
  std::size_t maxCellWidth_;
};

// The display width of a cell: DisplayWidth without colour sequences.
std::size_t CellWidth(std::string_view cell);

// `cell` (one line) as a column of at most `width` columns shows it: a cell
// no wider unchanged; a wider one cut, without its colour sequences, to at
// most `width` - 1 columns and followed by "…". `width` is at least 1.
std::string ElideToWidth(std::string_view cell, std::size_t width);

}  // namespace sdk::tarvenn::terminal
