#pragma once

#include <string>
#include <string_view>

namespace sdk::common {

// The six ASCII white-space characters: blank, tab, line feed, vertical tab,
// form feed and carriage return.
inline constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";
// White space as JSON and HTTP header lines know it.
inline constexpr std::string_view kJsonSpace = " \t\n\r";

// `text` without the bytes of `characters` at either end.
std::string_view Trim(std::string_view text, std::string_view characters = kAsciiSpace);

// `text` without Unicode white space at either end: the ASCII white space,
// U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F
// and U+3000 (UTF-8 encoded). The bytes in between stay as they are, valid
// UTF-8 or not.
std::string_view TrimUnicodeSpace(std::string_view text);

// True when `text` is empty or made only of the bytes of `characters`.
bool IsBlank(std::string_view text, std::string_view characters = kAsciiSpace);

// The ASCII letters A to Z in lower case; every other byte unchanged,
// whatever the process's locale.
char LowerAscii(char c);
std::string LowerAscii(std::string_view text);

// Equal when lowered by LowerAscii.
bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right);

}  // namespace sdk::common
