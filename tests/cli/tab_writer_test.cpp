#include "cli/tab_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace cli {
namespace {

TEST(AlignTabsTest, PadsEachBlockToItsWidestCellPlusTwo) {
  struct Case {
    std::string input;
    std::string aligned;
  };
  const Case cases[] = {
      {"a\tx\nlong\ty\n", "a     x\nlong  y\n"},
      // A line without a tab ends the block; the next block has its own width.
      {"a\tx\n\nlonger\ty\n", "a  x\n\nlonger  y\n"},
      {"a\tx\nplain\nbb\ty", "a  x\nplain\nbb  y"},
      // Only tab-terminated cells are padded; the text after the last tab is not.
      {"a\tb\tc\nlong\tb\n", "a     b  c\nlong  b\n"},
      {"\tx\n", "  x\n"},
      // Widths count code points, not bytes.
      {"\xc3\xa9t\xc3\xa9\tx\nab\ty\n", "\xc3\xa9t\xc3\xa9  x\nab   y\n"},
      {"no tabs at all\n", "no tabs at all\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(AlignTabs(c.input), c.aligned);
  }
}

}  // namespace
}  // namespace cli
