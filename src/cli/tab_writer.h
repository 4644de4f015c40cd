#pragma once

#include <string>
#include <string_view>

namespace cli {

// Aligns the tab-separated cells of a text, as help output is laid out.
// A line's cells are its tab-terminated pieces; the text after the last tab
// is not a cell and is never padded. Within a block of consecutive lines that
// have a cell in the same column, every cell of that column is padded with
// blanks to the width of the widest one plus `padding` (at least
// `minWidth`). Widths count code points. Tabs are removed; lines without tabs
// pass unchanged and end a block.
std::string AlignTabs(std::string_view text, int minWidth = 1, int padding = 2);

}  // namespace cli
