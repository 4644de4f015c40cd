#pragma once

// For fuzz targets whose input holds secrets (host files, token answers):
// the text values of a JSON text are made of bytes that no error text of
// this program holds, so that a value leaking into an error shows as one of
// them.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace fuzz_support {

// Bytes that no error text of this program holds.
inline constexpr std::string_view kSecretBytes = "#$%&*+!~^|?@`=";

// `text` with the bytes of every string that is not a key (also one the text
// cuts off), found lexically, replaced by secret bytes. Quotes, escapes and
// control characters stay, so the text parses (or fails) as before; keys
// stay, because they name fields, which errors may name.
inline std::string WithSecretValues(std::string_view text) {
  std::string out(text);
  for (std::size_t at = out.find('"'); at != std::string::npos;) {
    std::size_t end = at + 1;
    while (end < out.size() && out[end] != '"') end += out[end] == '\\' ? 2 : 1;
    end = std::min(end, out.size());
    const std::size_t next =
        end < out.size() ? out.find_first_not_of(" \t\r\n", end + 1) : std::string::npos;
    if (next == std::string::npos || out[next] != ':') {
      for (std::size_t i = at + 1; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (out[i] == '\\') {
          ++i;  // an escape stays an escape
        } else if (byte >= 0x20) {
          out[i] = kSecretBytes[byte % kSecretBytes.size()];
        }
      }
    }
    at = end < out.size() ? out.find('"', end + 1) : std::string::npos;
  }
  return out;
}

// What a decoding error may say without quoting the text (a regular
// expression): nothing taken from the text but digits, and the field paths
// and type names of the records.
inline constexpr std::string_view kDecodeReasons =
    "parse error at line [0-9]+, column [0-9]+|parse error at byte [0-9]+|"
    "unexpected end of JSON input|invalid JSON|invalid JSON document|"
    "JSON nested deeper than [0-9]+ levels|"
    "json: cannot unmarshal (null|bool|string|array|object|number) into "
    "(value|field [A-Za-z_.]+) of type [A-Za-z0-9_.]+|"
    "json: invalid value for (field [A-Za-z_.]+|value of type [A-Za-z0-9_.]+)";

}  // namespace fuzz_support
