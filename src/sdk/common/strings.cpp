#include "sdk/common/strings.h"

#include <algorithm>

namespace sdk::common {

namespace {

// The white space of Unicode beyond ASCII, UTF-8 encoded. UTF-8 is
// self-synchronising, so a match at either end is always a whole character.
constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// The length of the white-space character `text` starts with (or, with
// `atEnd`, ends with); 0 when there is none.
std::size_t spaceLength(std::string_view text, bool atEnd) {
  if (text.empty()) return 0;
  if (kAsciiSpace.find(atEnd ? text.back() : text.front()) != std::string_view::npos) return 1;
  for (std::string_view space : kWideSpaces) {
    if (atEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::string_view Trim(std::string_view text, std::string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string_view TrimUnicodeSpace(std::string_view text) {
  while (std::size_t length = spaceLength(text, false)) text.remove_prefix(length);
  while (std::size_t length = spaceLength(text, true)) text.remove_suffix(length);
  return text;
}

bool IsBlank(std::string_view text, std::string_view characters) {
  return text.find_first_not_of(characters) == std::string_view::npos;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right,
                            [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

}  // namespace sdk::common
