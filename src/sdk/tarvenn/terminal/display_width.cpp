#include "sdk/tarvenn/terminal/display_width.h"

#include <utf8proc.h>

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

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  // ASCII needs no table: printable characters take one column, controls
  // and DEL none.
  std::size_t width = 0;
  std::size_t ascii = 0;
  for (; ascii < text.size(); ++ascii) {
    const auto byte = static_cast<unsigned char>(text[ascii]);
    if (byte >= 0x80) break;
    width += (byte >= 0x20 && byte != 0x7F) ? 1 : 0;
  }
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + ascii;
  auto remaining = static_cast<utf8proc_ssize_t>(text.size() - ascii);
  while (remaining > 0) {
    utf8proc_int32_t codePoint = 0;
    utf8proc_ssize_t length = utf8proc_iterate(bytes, remaining, &codePoint);
    if (length <= 0) {
      width += 1;  // a stray byte shows as one replacement character
      length = 1;
    } else {
      width += codePointWidth(codePoint);
    }
    bytes += length;
    remaining -= length;
  }
  return width;
}

}  // namespace sdk::tarvenn::terminal
