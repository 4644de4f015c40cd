/*
 * Measures table cells in display columns and lays them out as padded lines. Rows go through Fit
 * first, which widens the columns, and then through AppendRow, which only reads the widths. Both
 * apply the same cap, so a cell that is cut still matches its column.
 */
#include "sdk/tarvenn/terminal/table_layout.h"

#include <algorithm>

#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/display_width.h"

namespace sdk::tarvenn::terminal {
namespace {

constexpr std::string_view kGap = "   ";

// The number of lines of the tallest content cell (1 for one-line cells).
std::size_t lineCount(std::span<const std::string_view> cells) {
  std::size_t lines = 0;
  for (std::string_view cell : cells) {
    // One more than the line feeds: "a\nb" has 2 lines, an empty cell 1, and a trailing line feed
    // adds an empty line.
    lines =
        std::max(lines, static_cast<std::size_t>(std::count(cell.begin(), cell.end(), '\n')) + 1);
  }
  return lines;
}

// Line `index` of `cell`, or "" when it has fewer lines.
std::string_view lineOf(std::string_view cell, std::size_t index) {
  for (std::size_t skipped = 0; skipped < index; ++skipped) {
    const std::size_t end = cell.find('\n');
    if (end == std::string_view::npos) return {};
    cell.remove_prefix(end + 1);
  }
  // On the last line find gives npos, and substr then keeps the rest of the cell.
  return cell.substr(0, cell.find('\n'));
}

}  // namespace

std::size_t CellWidth(std::string_view cell) {
  if (cell.find('\x1b') == std::string_view::npos) return DisplayWidth(cell);
  return DisplayWidth(Decolorize(cell));
}

std::string ElideToWidth(std::string_view cell, std::size_t width) {
  if (CellWidth(cell) <= width) return std::string(cell);
  // Declared out here because `cell` becomes a view into it and is still read after the block.
  std::string plain;
  if (cell.find('\x1b') != std::string_view::npos) {
    plain = Decolorize(cell);
    cell = plain;
  }
  // One column is reserved for the ellipsis: a width of 10 leaves 9 for text. A width of 0 would
  // wrap around here.
  std::string elided(cell.substr(0, PrefixOfWidth(cell, width - 1)));
  elided += "\u2026";
  return elided;
}

void TableLayout::Fit(std::span<const std::string_view> cells, Style style) {
  const std::size_t measured = std::min(cells.size(), widths_.size());
  for (std::size_t i = 0; i < measured; ++i) {
    std::string_view cell = cells[i];
    if (style == Style::kHeader) {
      widths_[i] = std::max(widths_[i], capped(CellWidth(cell)));
      continue;
    }
    for (;;) {
      const std::size_t end = cell.find('\n');
      // Each line counts by itself, so "ab\nabcd" asks for 4 columns, not the sum.
      widths_[i] = std::max(widths_[i], capped(CellWidth(cell.substr(0, end))));
      if (end == std::string_view::npos) break;
      cell.remove_prefix(end + 1);
    }
  }
}

void TableLayout::AppendRow(std::string& out, std::span<const std::string_view> cells,
                            Style style) const {
  if (cells.empty() && style == Style::kContent) return;
  // A header is one line whatever its cells hold, so a header without cells still reaches
  // appendLine.
  const std::size_t lines = style == Style::kHeader ? 1 : lineCount(cells);
  if (lines == 1) {
    appendLine(out, cells, style);
    return;
  }
  std::vector<std::string_view> line(cells.size());
  for (std::size_t index = 0; index < lines; ++index) {
    for (std::size_t i = 0; i < cells.size(); ++i) line[i] = lineOf(cells[i], index);
    appendLine(out, line, style);
  }
}

void TableLayout::appendLine(std::string& out, std::span<const std::string_view> cells,
                             Style style) const {
  // Holds the cut text while `cell` views it; each cell is appended before the next can overwrite
  // it.
  std::string elided;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string_view cell = cells[i];
    // With 3 columns, cells 0 and 1 are padded. This also guards the later widths_[i], as a cell
    // beyond the last column is never padded.
    const bool padded = i + 1 < widths_.size();
    std::size_t width = 0;
    // A cell is never wider than its bytes, so a short last cell needs no
    // measuring; and only a cell wider than the cap costs more than that.
    if (padded || capped(cell.size()) != cell.size()) {
      width = CellWidth(cell);
      // capped changes a width only when the cap is not 0, so ElideToWidth gets at least 1.
      if (width != capped(width)) {
        elided = ElideToWidth(cell, maxCellWidth_);
        cell = elided;
        width = DisplayWidth(cell);
      }
    }
    // Colour is added after measuring, so its bytes do not count towards the padding.
    if (style == Style::kHeader) {
      out += HeaderColor(cell);
    } else if (i == 0) {
      out += TableContentHeaderColor(cell);
    } else {
      out += cell;
    }
    // A cell of 3 in a column of 8 gets 5 blanks. The comparison keeps the unsigned difference
    // from wrapping when a row was not passed to Fit.
    if (padded && widths_[i] > width) out.append(widths_[i] - width, ' ');
    out += kGap;
  }
  out += '\n';
}

}  // namespace sdk::tarvenn::terminal
