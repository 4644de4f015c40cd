/*
 * Runs a table of inputs through VisibleText and NeedsEscaping, then checks that AppendVisibleText
 * keeps the text already in the string.
 */
#include "sdk/tarvenn/terminal/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk::tarvenn::terminal {
namespace {

TEST(VisibleTextTest, EscapesEveryControlAndKeepsTheRest) {
  struct Case {
    std::string input;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, 100% \\ ok", "plain text, 100% \\ ok"},
      {"line\nand\ttab", "line\nand\ttab"},
      {"\x1b]0;owned\x07title", "\\x1b]0;owned\\x07title"},
      {"\x1b[2J", "\\x1b[2J"},
      {"cr\rdel\x7f", "cr\\x0ddel\\x7f"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},
      {"nbsp\xc2\xa0 kept", "nbsp\xc2\xa0 kept"},
      {"wide \xe5\xb9\x85 and \xf0\x9f\x98\x80", "wide \xe5\xb9\x85 and \xf0\x9f\x98\x80"},
      {"stray \x9b and \xff", "stray \\x9b and \xff"},
      {"cut \xc2", "cut \xc2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(VisibleText(c.input), c.shown);
    // NeedsEscaping must be true exactly when escaping changes the text.
    EXPECT_EQ(NeedsEscaping(c.input), c.input != c.shown);
  }
}

TEST(VisibleTextTest, AppendsToWhatIsThere) {
  std::string out = "Error: ";
  AppendVisibleText(out, "bad\x1b");
  EXPECT_EQ(out, "Error: bad\\x1b");
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
