#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sdk/tarvenn/terminal/table_layout.h"

namespace sdk::tarvenn::terminal {

class OutputStream;

// Rows of cells printed with aligned columns. Widths are display columns
// measured without colour sequences, and they never shrink: rows printed by
// a later Print line up with the earlier ones. The header line is printed
// once, by the first Print. Every cell is followed by three blanks, the last
// column's too; cells of other columns are padded to the column's width.
class PrintableTable {
 public:
  PrintableTable(OutputStream& writer, std::vector<std::string> headers);

  // Adds one row per line of the tallest cell: a cell of two lines spreads
  // over two rows, and shorter cells are empty on the extra rows. A row must
  // not have more cells than the table has headers.
  void Add(std::vector<std::string> cells);

  // Writes the header line (first time only) and the rows added since the
  // last Print, then forgets those rows.
  void Print();

 private:
  OutputStream* writer_;
  std::vector<std::string> headers_;
  bool headerPrinted_ = false;
  TableLayout layout_;
  // The rows since the last Print, kept compact: the cells' texts one after
  // the other, where each cell ends and where each row's cells end.
  std::string cellText_;
  std::vector<std::size_t> cellEnds_;
  std::vector<std::size_t> rowEnds_;
};

PrintableTable NewTable(OutputStream& writer, std::vector<std::string> headers);

}  // namespace sdk::tarvenn::terminal
