/*
 * Escapes text byte by byte; the limit is tested on the output before each byte, so an escape
 * begun just below it may run three bytes over.
 */
#include "sandbox/common/visible_text.h"

#include <cstdio>

namespace sandbox {

std::string Visible(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace sandbox
