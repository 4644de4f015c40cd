#include "sdk/tarvenn/terminal/display_width.h"

#include <utf8proc.h>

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

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // Printable ASCII takes one column each, without the Unicode tables.
    const std::size_t run = sdk::common::AsciiRun<'\x7f'>(text.substr(at));
    width += run;
    at += run;
    if (at == text.size()) break;
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;  // a control character or DEL takes none
      continue;
    }
    utf8proc_int32_t codePoint = 0;
    utf8proc_ssize_t length =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()) + at,
                         static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
    if (length <= 0) {
      width += 1;  // a stray byte shows as one replacement character
      length = 1;
    } else {
      width += codePointWidth(codePoint);
    }
    at += static_cast<std::size_t>(length);
  }
  return width;
}

}  // namespace sdk::tarvenn::terminal
