#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sdk::common {

// The length of the run at the start of `text` made only of printable ASCII
// (0x20 to 0x7F) other than the `Stops` characters: where a scanner has to
// look closer (a quote, an escape, a control character, a byte of a
// multi-byte sequence). Eight bytes are checked at a time.
template <char... Stops>
std::size_t AsciiRun(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    // A high bit marks a byte below 0x20, a stop (its lane is zero after
    // the exclusive or) or a byte of 0x80 and above. Lanes below the first
    // marked byte borrow nothing, so the lowest mark is that byte.
    std::uint64_t marks = (word - kOnes * 0x20) | word;
    ((marks |= (word ^ (kOnes * static_cast<unsigned char>(Stops))) - kOnes), ...);
    marks &= kHighBits;
    if (marks != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      }
      break;
    }
  }
  // The last bytes one at a time, through a table of the plain ones.
  static constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = true;
    ((plain[static_cast<unsigned char>(Stops)] = false), ...);
    return plain;
  }();
  while (at < text.size() && kPlain[static_cast<unsigned char>(text[at])]) ++at;
  return at;
}

}  // namespace sdk::common
