#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sdk::common::json {

// The length in bytes of the well-formed UTF-8 sequence starting at
// text[at], or 0 when the byte there does not start one (a stray
// continuation byte, an overlong form, a surrogate, a truncated sequence,
// a code point above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// The text with every byte that is not part of well-formed UTF-8 replaced by
// U+FFFD, one replacement per byte.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace sdk::common::json
