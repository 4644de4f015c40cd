/*
 * Rewrites text so that control characters appear as escapes instead of acting on the terminal,
 * and leaves other bytes as they are. AppendVisibleText alternates between copying a run found by
 * plainRun and escaping the one character that ended it. NeedsEscaping relies on the same scan, so
 * the two agree on what is plain.
 */
#include "sdk/tarvenn/terminal/visible_text.h"

#include <cstddef>

#include "sdk/common/json/utf8.h"

namespace sdk::tarvenn::terminal {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool isRawControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f;
}

void appendEscaped(std::string& out, std::string_view prefix, unsigned char value) {
  out.append(prefix);
  // The high half of the byte comes first: 0x1b gives "1", then "b".
  out.push_back(kHexDigits[value >> 4]);
  out.push_back(kHexDigits[value & 0x0f]);
}

// How many bytes starting at text[at] are shown unchanged, and stops at the
// first one that is not.
std::size_t plainRun(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size()) {
    const auto byte = static_cast<unsigned char>(text[end]);
    if (byte < 0x80) {
      if (isRawControl(byte)) break;
      ++end;
      continue;
    }
    const std::size_t length = sdk::common::json::Utf8SequenceLength(text, end);
    // No sequence starts here, so the byte is judged alone: 0x80 to 0x9f ends the run.
    if (length == 0) {
      if (byte <= 0x9f) break;
      ++end;  // other stray bytes are not controls to any terminal
      continue;
    }
    // The bytes c2 80 to c2 9f encode the controls U+0080 to U+009F; c2 a0, a no-break space,
    // passes.
    if (length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[end + 1]) <= 0x9f) break;
    end += length;
  }
  return end - at;
}

}  // namespace

void AppendVisibleText(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t run = plainRun(text, at);
    out.append(text.substr(at, run));
    at += run;
    if (at >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == 0xc2 && sdk::common::json::Utf8SequenceLength(text, at) == 2) {
      appendEscaped(out, "\\u00", static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else {
      appendEscaped(out, "\\x", byte);
      ++at;
    }
  }
}

std::string VisibleText(std::string_view text) {
  std::string out;
  // Exact when nothing is escaped; a one-byte control grows to four characters.
  out.reserve(text.size());
  AppendVisibleText(out, text);
  return out;
}

bool NeedsEscaping(std::string_view text) { return plainRun(text, 0) != text.size(); }

}  // namespace sdk::tarvenn::terminal
