#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sandbox {

// The columns `text` takes on a terminal: one per character. The sandbox
// writes only ASCII, text made Visible, and symbols one column wide (box
// and block characters, arrows, ≥), so characters are counted, not bytes.
std::size_t DisplayColumns(std::string_view text);

// `text` broken into lines of at most `width` columns at blanks (a word
// longer than a line stands alone on its line); every line after the first
// starts with `indent` blanks. Ends with a line feed.
std::string WrapText(std::string_view text, std::size_t width, std::size_t indent = 0);

// `text` followed by blanks up to `width` columns.
std::string PadRight(std::string_view text, std::size_t width);

}  // namespace sandbox
