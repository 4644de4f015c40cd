/*
 * Checks text wrapping, padding and width measurement, which count characters so that multi-byte
 * symbols line up.
 */
#include "sandbox/common/text_layout.h"

#include <gtest/gtest.h>

namespace sandbox {
namespace {

TEST(TextLayoutTest, WrapsAtBlanksCountingCharactersNotBytes) {
  EXPECT_EQ(DisplayColumns("≥ 100 █"), 7u);
  struct Case {
    const char* text;
    std::size_t width;
    std::size_t indent;
    const char* wrapped;
  };
  // With width 8 and indent 2, "- one two" would take 9 columns, so two moves to an indented line;
  // a word wider than the limit stays whole.
  const Case cases[] = {
      {"a bb ccc", 10, 0, "a bb ccc\n"},
      {"a bb ccc", 4, 0, "a bb\nccc\n"},
      {"- one two three", 8, 2, "- one\n  two\n  three\n"},
      {"≥≥≥ ≤≤≤", 7, 0, "≥≥≥ ≤≤≤\n"},
      {"long-word x", 4, 0, "long-word\nx\n"},
      {"a  b", 10, 0, "a b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrapText(c.text, c.width, c.indent), c.wrapped);
  }
  EXPECT_EQ(PadRight("▲", 3), "▲  ");
  EXPECT_EQ(PadRight("abcd", 3), "abcd");
}

}  // namespace
}  // namespace sandbox
