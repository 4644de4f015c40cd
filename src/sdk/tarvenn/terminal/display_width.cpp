#include "sdk/tarvenn/terminal/display_width.h"

#include <utf8proc.h>

#include <utility>

#include "sdk/common/ascii_run.h"

namespace sdk::tarvenn::terminal {
namespace {

std::size_t codePointWidth(utf8proc_int32_t codePoint) {
  switch (utf8proc_category(codePoint)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return 0;
    default:
      break;
  }
  // utf8proc gives 2 for wide, full-width and emoji presentation, 1 for
  // ambiguous characters, 0 for the remaining non-printing ones.
  return static_cast<std::size_t>(utf8proc_charwidth(codePoint));
}

// The width and length in bytes of the code point (or stray byte) at
// text[at], which is not printable ASCII.
std::pair<std::size_t, std::size_t> nextCharacter(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return {0, 1};  // a control character or DEL
  utf8proc_int32_t codePoint = 0;
  const utf8proc_ssize_t length =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + at,
                       static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
  if (length <= 0) return {1, 1};  // a stray byte shows as one replacement character
  return {codePointWidth(codePoint), static_cast<std::size_t>(length)};
}

}  // namespace

std::size_t PrefixOfWidth(std::string_view text, std::size_t width) {
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t run = sdk::common::AsciiRun<'\x7f'>(text.substr(at, width - used));
    used += run;
    at += run;
    if (at == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7f) break;  // printable, and no room left for it
    const auto [columns, length] = nextCharacter(text, at);
    if (used + columns > width) break;
    used += columns;
    at += length;
  }
  return at;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // Printable ASCII takes one column each, without the Unicode tables.
    const std::size_t run = sdk::common::AsciiRun<'\x7f'>(text.substr(at));
    width += run;
    at += run;
    if (at == text.size()) break;
    const auto [columns, length] = nextCharacter(text, at);
    width += columns;
    at += length;
  }
  return width;
}

}  // namespace sdk::tarvenn::terminal
