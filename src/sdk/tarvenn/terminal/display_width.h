#pragma once

#include <cstddef>
#include <string_view>

namespace sdk::tarvenn::terminal {

// The number of terminal columns `text` takes: the sum over its code points
// of 0 for control and formatting characters (soft hyphen included),
// combining marks and unassigned code points; 2 for East Asian wide and
// full-width characters and emoji; 1 for all others, East Asian ambiguous
// ones included. Each byte that is not valid UTF-8 counts 1. Colour
// sequences are counted as written: decolorise first.
std::size_t DisplayWidth(std::string_view text);

// The length in bytes of the longest start of `text` that is at most `width`
// columns wide by DisplayWidth, cut between code points (characters of no
// width right after the cut stay with the character before them).
std::size_t PrefixOfWidth(std::string_view text, std::size_t width);

}  // namespace sdk::tarvenn::terminal
