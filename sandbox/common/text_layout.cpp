/*
 * Measures, wraps and pads UTF-8 text for a terminal; wrapping and padding both take their widths
 * from the same column count, so multi-byte symbols do not shift a line.
 */
#include "sandbox/common/text_layout.h"

#include <vector>

namespace sandbox {

std::size_t DisplayColumns(std::string_view text) {
  std::size_t columns = 0;
  for (char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so only a character's first byte counts:
    // "≥" is three bytes and one column.
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++columns;
  }
  return columns;
}

std::string WrapText(std::string_view text, std::size_t width, std::size_t indent) {
  std::string out;
  std::size_t used = 0;  // columns on the current line
  bool wordOnLine = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    const std::size_t columns = DisplayColumns(word);
    // The 1 is the joining blank: at width 10 with 6 used, three columns fit and four wrap.
    if (wordOnLine && used + 1 + columns > width) {
      out += "\n" + std::string(indent, ' ');
      used = indent;
    } else if (wordOnLine) {
      out += ' ';
      ++used;
    }
    out += word;
    used += columns;
    wordOnLine = true;
  }
  return out + "\n";
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t columns = DisplayColumns(text);
  if (columns < width) out.append(width - columns, ' ');
  return out;
}

}  // namespace sandbox
