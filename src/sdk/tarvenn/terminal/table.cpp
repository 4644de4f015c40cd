#include "sdk/tarvenn/terminal/table.h"

#include <algorithm>
#include <utility>

#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/display_width.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace sdk::tarvenn::terminal {
namespace {

std::vector<std::string> splitLines(const std::string& cell) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = cell.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(cell.substr(start));
      return lines;
    }
    lines.push_back(cell.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

PrintableTable::PrintableTable(OutputStream& writer, std::vector<std::string> headers)
    : writer_(&writer), headers_(std::move(headers)), maxSizes_(headers_.size(), 0) {}

PrintableTable NewTable(OutputStream& writer, std::vector<std::string> headers) {
  return PrintableTable(writer, std::move(headers));
}

void PrintableTable::Add(std::vector<std::string> cells) {
  std::vector<std::vector<std::string>> split;
  std::size_t height = 0;
  for (const std::string& cell : cells) {
    split.push_back(splitLines(cell));
    height = std::max(height, split.back().size());
  }
  for (std::size_t k = 0; k < height; ++k) {
    std::vector<std::string> row;
    for (const std::vector<std::string>& lines : split)
      row.push_back(k < lines.size() ? lines[k] : "");
    rows_.push_back(std::move(row));
  }
}

void PrintableTable::Print() {
  auto measure = [this](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size() && i < maxSizes_.size(); ++i) {
      maxSizes_[i] = std::max(maxSizes_[i], DisplayWidth(Decolorize(cells[i])));
    }
  };
  for (const std::vector<std::string>& row : rows_) measure(row);
  measure(headers_);

  std::string text;
  if (!headerPrinted_) {
    text += line(headers_, true);
    headerPrinted_ = true;
  }
  for (const std::vector<std::string>& row : rows_) text += line(row, false);
  rows_.clear();
  if (!text.empty()) writer_->Write(text);
}

std::string PrintableTable::line(const std::vector<std::string>& cells, bool isHeader) const {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string cell = isHeader ? HeaderColor(cells[i])
                       : i == 0 ? TableContentHeaderColor(cells[i])
                                : cells[i];
    out += cell;
    if (i + 1 < headers_.size()) {
      std::size_t width = DisplayWidth(Decolorize(cell));
      if (i < maxSizes_.size() && maxSizes_[i] > width) out.append(maxSizes_[i] - width, ' ');
    }
    out += "   ";
  }
  return out + "\n";
}

}  // namespace sdk::tarvenn::terminal
