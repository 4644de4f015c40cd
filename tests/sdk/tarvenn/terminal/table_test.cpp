/*
 * Compares printed tables byte for byte, covering padding, colours, cells of several lines, wide
 * characters and cells that are cut. Most tests add rows to a table on a captured output; Print
 * then fits the column widths to the waiting rows and writes those not yet printed. TableLayout is
 * also used directly, and there the caller must pass the rows to Fit before AppendRow. Widths are
 * terminal columns, so neither bytes nor colour sequences can be counted to predict the padding.
 */
#include "sdk/tarvenn/terminal/table.h"

#include <gtest/gtest.h>

#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/display_width.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/table_layout.h"

namespace sdk::tarvenn::terminal {
namespace {

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { SetColorEnabled(false); }
  void TearDown() override { InitColorSupport(); }

  StringOutput out_;
};

TEST_F(TableTest, PadsEveryColumnButTheLastAndEndsEveryCellWithThreeBlanks) {
  PrintableTable table = NewTable(out_, {"a", "bbbb"});
  table.Add({"ccc", "d"});
  table.Print();
  // "ccc" makes the first column 3 wide, so "a" is followed by 2 blanks of padding and the closing
  // 3. "d" gets the closing 3 alone.
  EXPECT_EQ(out_.Text(),
            "a     bbbb   \n"
            "ccc   d   \n");
}

TEST_F(TableTest, ColoursDoNotChangeTheSpacing) {
  auto render = [this](bool colors) {
    SetColorEnabled(colors);
    out_.Clear();
    PrintableTable table = NewTable(out_, {"Name", "State"});
    table.Add({"myapp", SuccessColor("enabled")});
    table.Add({"x", "off"});
    table.Print();
    return out_.Text();
  };
  std::string plain = render(false);
  std::string colored = render(true);
  EXPECT_EQ(plain,
            "Name    State   \n"
            "myapp   enabled   \n"
            "x       off   \n");
  EXPECT_NE(colored, plain);
  // The header is made bold and the first column coloured by the table, while "enabled" brings its
  // own colour. Padding stays outside the sequences: "x" fills 1 of 5 columns, so 4 + 3 blanks
  // follow its reset.
  EXPECT_EQ(colored,
            "\x1b[1mName\x1b[0m    \x1b[1mState\x1b[0m   \n"
            "\x1b[36;1mmyapp\x1b[0m   \x1b[32;1menabled\x1b[0m   \n"
            "\x1b[36;1mx\x1b[0m       off   \n");
  EXPECT_EQ(Decolorize(colored), plain);
}

TEST_F(TableTest, AMultiLineCellSpreadsOverRows) {
  PrintableTable table = NewTable(out_, {"Rule", "Value"});
  table.Add({"memory\nused", "80"});
  table.Add({"cpu", "1\n2\n3"});
  table.Print();
  // A row takes as many lines as its tallest cell has, and the other cells are blank there. After
  // "used" come 2 blanks of padding, 3 closing the cell and 3 for the empty second cell.
  EXPECT_EQ(out_.Text(),
            "Rule     Value   \n"
            "memory   80   \n"
            "used        \n"
            "cpu      1   \n"
            "         2   \n"
            "         3   \n");
}

TEST_F(TableTest, WideCharactersTakeTwoColumns) {
  PrintableTable table = NewTable(out_, {"k", "v"});
  table.Add({"\xe4\xb8\xad\xe6\x96\x87", "x"});  // two CJK ideographs
  table.Add({"ab", "y"});
  table.Print();
  // The two ideographs are 6 bytes but 4 columns, so "ab" needs 2 blanks of padding before the
  // closing 3.
  EXPECT_EQ(out_.Text(),
            "k      v   \n"
            "\xe4\xb8\xad\xe6\x96\x87   x   \n"
            "ab     y   \n");
}

TEST_F(TableTest, WidthsNeverShrinkAndTheHeaderIsPrintedOnce) {
  PrintableTable table = NewTable(out_, {"id", "v"});
  table.Print();
  EXPECT_EQ(out_.Text(), "id   v   \n");
  table.Print();
  EXPECT_EQ(out_.Text(), "id   v   \n");

  table.Add({"longer", "1"});
  table.Print();
  table.Add({"s", "2"});
  table.Print();
  // The header was written while the column was 2 wide and stays that way. "longer" widens it to
  // 6, and "s", printed later on its own, is still padded to 6.
  EXPECT_EQ(out_.Text(),
            "id   v   \n"
            "longer   1   \n"
            "s        2   \n");
}

TEST_F(TableTest, ShorterRowsPrintFewerCellsAndEmptyAddsNothing) {
  PrintableTable table = NewTable(out_, {"a", "b", "c"});
  table.Add({});
  table.Add({"x"});
  table.Add({""});
  table.Print();
  // Padding goes by the table's columns, not by the row's last cell: the empty cell is padded to
  // width 1 and closed with 3 blanks, 4 in all.
  EXPECT_EQ(out_.Text(), "a   b   c   \nx   \n    \n");
}

TEST_F(TableTest, ACellWiderThanTheCapIsElidedAndPadsNoWider) {
  TableLayout layout(3, 6);
  const std::string wide = "abcdefghij";
  const std::string chinese = "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97z";  // 7 columns
  const std::vector<std::string_view> rows[] = {
      {wide, "x", wide},
      {"ab", chinese, "y"},
  };
  // Every row is fitted before the first is written, since "x" in the first row is padded for the
  // wider cell in the second.
  for (const auto& row : rows) layout.Fit(row, TableLayout::Style::kContent);
  std::string out;
  for (const auto& row : rows) layout.AppendRow(out, row, TableLayout::Style::kContent);
  // The ellipsis counts towards the cap of 6, so 5 letters remain. Of the ideographs only two fit
  // beside it, making 5 columns, because a third would make 7; 1 blank of padding fills the gap.
  EXPECT_EQ(out,
            "abcde\u2026   x        abcde\u2026   \n"
            "ab       \xe4\xb8\xad\xe6\x96\x87\u2026    y   \n");

  // Cap 0: no cap.
  TableLayout unbounded(1, 0);
  const std::vector<std::string_view> row{wide};
  unbounded.Fit(row, TableLayout::Style::kContent);
  out.clear();
  unbounded.AppendRow(out, row, TableLayout::Style::kContent);
  EXPECT_EQ(out, wide + "   \n");
}

TEST_F(TableTest, ElidingDropsTheColoursOfTheCellOnly) {
  EXPECT_EQ(ElideToWidth("abc", 3), "abc");
  // The sequences take no columns: "abcdef" is 6 wide and is cut to 3 letters and the ellipsis,
  // while "abc" below fits and keeps its colours.
  EXPECT_EQ(ElideToWidth("\x1b[36;1mabcdef\x1b[0m", 4), "abc\u2026");
  EXPECT_EQ(ElideToWidth("\x1b[36;1mabc\x1b[0m", 4), "\x1b[36;1mabc\x1b[0m");
}

TEST(DisplayWidthTest, CountsTerminalColumns) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
  };
  // Where a "b" follows a hex escape it stands in a literal of its own, because the escape would
  // otherwise take it as one more hex digit.
  const Case cases[] = {
      {"ascii", "abc", 3},
      {"empty", "", 0},
      {"latin with accent", "caf\xc3\xa9", 4},
      {"combining acute", "e\xcc\x81", 1},
      {"wide ideographs", "\xe4\xb8\xad\xe6\x96\x87", 4},
      {"full-width letter", "\xef\xbc\xa1", 2},
      {"emoji", "\xf0\x9f\x98\x80", 2},
      {"ambiguous (Greek alpha)", "\xce\xb1", 1},
      {"control characters", "a\tb\x01", 2},
      {"soft hyphen",
       "a\xc2\xad"
       "b",
       2},
      {"zero-width space",
       "a\xe2\x80\x8b"
       "b",
       2},
      {"unassigned code point", "\xcd\xb8", 0},
      {"stray byte", "a\xff", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
  }
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
