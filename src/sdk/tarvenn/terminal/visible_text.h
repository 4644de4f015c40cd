#pragma once

#include <string>
#include <string_view>

namespace sdk::tarvenn::terminal {

// Text that came from a server or a file, made safe to show on a terminal:
// every control character that could move the cursor, set the window title
// or start an escape sequence is written in a visible escaped form instead
// of raw. C0 controls other than line feed and tab, and DEL, become \xNN;
// C1 controls (U+0080 to U+009F) become \u00NN; a byte that is not part of
// well-formed UTF-8 and lies in 0x80 to 0x9F (a C1 control to an 8-bit
// terminal) becomes \xNN. Everything else, backslashes included, is kept
// as it is, so ordinary text is returned unchanged.
std::string VisibleText(std::string_view text);

// Appends VisibleText(text) to `out` without a temporary string.
void AppendVisibleText(std::string& out, std::string_view text);

// Whether VisibleText(text) would differ from `text`.
bool NeedsEscaping(std::string_view text);

}  // namespace sdk::tarvenn::terminal
