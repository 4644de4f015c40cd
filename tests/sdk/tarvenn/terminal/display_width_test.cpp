#include "sdk/tarvenn/terminal/display_width.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk::tarvenn::terminal {
namespace {

// ASCII is counted without the Unicode tables; a leading é sends the same
// bytes through them, so both ways must agree on every ASCII character.
TEST(DisplayWidthTest, AsciiCountsAsTheUnicodeTablesSay) {
  for (int value = 0; value < 0x80; ++value) {
    const std::string ascii(17, static_cast<char>(value));
    SCOPED_TRACE(value);
    const std::size_t throughTables = DisplayWidth("\xC3\xA9" + ascii) - 1;
    EXPECT_EQ(DisplayWidth(ascii), throughTables);
    EXPECT_EQ(throughTables, (value >= 0x20 && value != 0x7F) ? ascii.size() : 0u);
  }
}

TEST(DisplayWidthTest, MixedTexts) {
  struct Case {
    const char* text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"Wed, 01 Mar 2017 18:00:00 UTC", 29},
      {"ab\tcd\x1b[0m", 7},                  // tab and ESC take no column
      {"\xe4\xb8\xad\xe6\x96\x87 text", 9},  // two wide characters
      {"e\xcc\x81tat", 4},                   // a combining accent takes none
      {"\xff\xfe ok", 5},                    // stray bytes one each
      {"1234567\xc3\xa9"
       "89",
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
  }
}

TEST(DisplayWidthTest, PrefixOfWidthCutsBetweenCharacters) {
  struct Case {
    const char* text;
    std::size_t width;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"abcdef", 4, 4},
      {"abc", 9, 3},
      {"abc", 0, 0},
      {"\xe4\xb8\xad\xe6\x96\x87", 3, 3},  // the second wide character has no room
      {"\xe4\xb8\xad\xe6\x96\x87", 4, 6},
      {"ae\xcc\x81x", 2, 4},  // the accent stays with its e
      {"a\xff\xfe", 2, 2},    // stray bytes one column each
      {"a\x07"
       "bc",
       2, 3},  // controls take none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EXPECT_EQ(PrefixOfWidth(c.text, c.width), c.bytes);
  }
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
