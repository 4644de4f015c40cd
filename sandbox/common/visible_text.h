#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sandbox {

// `text` with control characters and bytes that are not printable ASCII
// written as \xNN, cut to `limit` bytes with "..." after it: safe to show
// text from a file, a command line or a request in a message.
std::string Visible(std::string_view text, std::size_t limit = 60);

}  // namespace sandbox
