/*
 * Splits a text into lines of tab-separated cells, then lays them out by recursion over blocks of
 * lines. The recursion depth is the column being measured: widths_ is a stack with one width for
 * each column to the left, pushed before descending and popped after. Lines reach out_ in their
 * input order, once their widths are known. Cells are views into the caller's text, so it must
 * outlive the layout.
 */
#include "cli/tab_writer.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace cli {

namespace {

struct Cell {
  std::string_view text;
  int width = 0;
};

using Line = std::vector<Cell>;

int codePoints(std::string_view text) {
  int count = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so a two-byte letter counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

class Aligner {
 public:
  Aligner(std::vector<Line> lines, bool endsWithNewline, int minWidth, int padding)
      : lines_(std::move(lines)),
        endsWithNewline_(endsWithNewline),
        minWidth_(minWidth),
        padding_(padding) {}

  std::string Run() {
    format(0, lines_.size());
    return std::move(out_);
  }

 private:
  // Lays out lines [line0, line1) given the column widths found so far: each
  // block of lines with a cell in the next column gets that column's width,
  // and is laid out recursively for the columns to its right.
  void format(std::size_t line0, std::size_t line1) {
    const std::size_t column = widths_.size();
    for (std::size_t line = line0; line < line1; ++line) {
      // The last piece has no tab after it: "a\tb" takes part in column 0 but not in column 1.
      if (column + 1 >= lines_[line].size()) continue;
      writeLines(line0, line);
      line0 = line;
      int width = minWidth_;
      for (; line < line1; ++line) {
        if (column + 1 >= lines_[line].size()) break;
        width = std::max(width, lines_[line][column].width + padding_);
      }
      widths_.push_back(width);
      format(line0, line);
      widths_.pop_back();
      // The loop's ++line skips this line, already known to lack the column; line0 keeps it for
      // the next writeLines.
      line0 = line;
    }
    writeLines(line0, line1);
  }

  void writeLines(std::size_t line0, std::size_t line1) {
    for (std::size_t line = line0; line < line1; ++line) {
      const Line& cells = lines_[line];
      for (std::size_t index = 0; index < cells.size(); ++index) {
        out_ += cells[index].text;
        // A line written here has widths_.size() + 1 pieces, so just its last one goes unpadded.
        if (index < widths_.size()) {
          out_.append(static_cast<std::size_t>(widths_[index] - cells[index].width), ' ');
        }
      }
      if (line + 1 < lines_.size() || endsWithNewline_) out_ += '\n';
    }
  }

  std::vector<Line> lines_;
  bool endsWithNewline_;
  int minWidth_;
  int padding_;
  std::vector<int> widths_;
  std::string out_;
};

}  // namespace

std::string AlignTabs(std::string_view text, int minWidth, int padding) {
  std::vector<Line> lines;
  bool endsWithNewline = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view lineText = text.substr(0, end);
    Line line;
    while (true) {
      const std::size_t tab = lineText.find('\t');
      const std::string_view cell = lineText.substr(0, tab);
      line.push_back(Cell{cell, codePoints(cell)});
      if (tab == std::string_view::npos) break;
      lineText.remove_prefix(tab + 1);
    }
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
    // "a\n" leaves text empty, which ends the loop without adding a blank second line.
    endsWithNewline = text.empty();
  }
  return Aligner(std::move(lines), endsWithNewline, minWidth, padding).Run();
}

}  // namespace cli
