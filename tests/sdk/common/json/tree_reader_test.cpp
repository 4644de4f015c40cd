#include "sdk/common/json/tree_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "sdk/common/json/value.h"

namespace sdk::common::json {
namespace {

std::string nested(int depth, std::string_view inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Checks that Parse (`wholeText`) or ParseFirst gives what the general parser
// gives, and the Reader, when it takes the text, the same tree; returns
// whether the Reader took it and whether the parsing succeeded.
std::pair<bool, bool> readsAsTheGeneralParser(const std::string& text, bool wholeText) {
  const std::optional<Value> direct = ReadTree(text, wholeText);
  const Result<Value> general = ParseGenerally(text, wholeText);
  const Result<Value> parsed = wholeText ? Parse(text) : ParseFirst(text);
  EXPECT_EQ(parsed.has_value(), general.has_value());
  if (general && parsed) {
    EXPECT_EQ(*parsed, *general);
    if (direct) {
      EXPECT_EQ(*direct, *general);
    }
  } else if (!general && !parsed) {
    EXPECT_FALSE(direct);
    EXPECT_EQ(parsed.error().Message(), general.error().Message());
  }
  return {direct.has_value(), parsed.has_value()};
}

// The Reader's tree is the general parser's, kinds included; every text it
// does not take goes to the general parser, and Parse gives what that
// parser gives. The texts near the edges of JSON are the ones where a
// shortcut drifts from the parser it stands for.
TEST(TreeReaderTest, ReadsTheRegularCaseAsTheGeneralParserAndLeavesTheRest) {
  struct Case {
    std::string text;
    bool direct;  // the Reader takes it
    bool parsed;  // Parse takes it
  };
  const std::string digits400 = "1" + std::string(399, '0');
  const Case cases[] = {
      {R"({"Locale": "fr_FR", "Trace": "", "SSLDisabled": true, "HTTPTimeout": 0})", true, true},
      {" [null, false, \"\\u00e9\\ud83d\\ude00\\n\", {\"a\": []}, {}] ", true, true},
      {R"([0, -0, 9223372036854775807, -9223372036854775808, 18446744073709551615])", true, true},
      {R"([18446744073709551616, -9223372036854775809, 1.5, -2e-3, 1E2, 0.1])", true, true},
      {R"({"k": 1, "K": 2, "k": 3})", true, true},  // a repeated key keeps its last value
      {R"({"a": {"b": {"c": "\"quoted\" \/ \\"}}})", true, true},
      {"\"caf\xc3\xa9\"", true, true},
      // blanks: only the four of JSON
      {"\t\r\n [1] \n", true, true},
      {"[\f1]", false, false},
      {"[\v1]", false, false},
      {"[\xc2\xa0"
       "1]",
       false, false},  // no-break space
      {std::string("[1,\0 2]", 7), false, false},
      {std::string("\"a\0b\"", 5), false, false},
      // numbers
      {"[01]", false, false},
      {"[-]", false, false},
      {"[1.]", false, false},
      {"[1e]", false, false},
      {"[.5]", false, false},
      {"[+1]", false, false},
      {"[1e400]", false, false},  // too large for a double: refused by both
      {"[-1e400]", false, false},
      {"[1.8e308]", false, false},
      {"[1.7976931348623159e308]", false, false},  // rounds up beyond the largest double
      {"[1.7976931348623157e308, -1.7976931348623158e308]", true, true},
      {"[" + digits400 + "]", false, false},
      {"[0." + digits400 + "e-100]", true, true},
      {"[0.0000001e400]", false, false},
      {"[1e-400, -1e-400]", false, true},  // an underflow reads as zero
      {"[0e400, 0.000e-400]", true, true},
      // text before the value
      {"\xef\xbb\xbf{}", false, true},  // byte order mark
      {"\"caf\xe9\"", false, true},     // not UTF-8: the parser repairs it
      // lone surrogates read as U+FFFD on both paths
      {R"(["\ud800", "\udc00", "\ud800\u0041", "\udc00\ud800", "\ud800\ud800\udc00"])", true, true},
      {R"(["\\ud800", "\u12"])", false, false},
      // depth: the same limit for both
      {nested(300), true, true},
      {nested(1000), true, true},
      {nested(1001), false, false},
      {nested(200, "1e400"), false, false},
      {nested(300, "1e400"), false, false},
      {"{} x", false, false},
      {"[1,]", false, false},
      {"", false, false},
      {"tru", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(readsAsTheGeneralParser(c.text, true), std::make_pair(c.direct, c.parsed));
  }
}

TEST(TreeReaderTest, TheFirstValueIsReadAsTheGeneralParserReadsIt) {
  const std::string texts[] = {"{} x",      "[1] [2]", "123abc",           "0123", "1.x",
                               "[1e400] 1", "1 1e400", "\"\\ud800\" \xff", "  ",   "[\f]"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    readsAsTheGeneralParser(text, false);
  }
}

TEST(TreeReaderTest, ALoneSurrogateReadsAsTheReplacementCharacter) {
  const std::string replacement = "\xef\xbf\xbd";
  struct Case {
    std::string text;
    std::string value;
  };
  const Case cases[] = {
      {R"("a\ud800b")", "a" + replacement + "b"},
      {R"("\udfff")", replacement},
      {R"("\ud800\u0041")", replacement + "A"},
      {R"("\udc00\ud800")", replacement + replacement},
      {R"("\uD83D\uDE00\ud83d")", "\xf0\x9f\x98\x80" + replacement},
      {"\"\\ud800\xff\"", replacement + replacement},  // and a byte that is not UTF-8
      {R"("\\ud800")", "\\ud800"},                     // an escaped backslash, no escape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<Value> parsed = Parse(c.text);
    ASSERT_TRUE(parsed) << parsed.error().Message();
    EXPECT_EQ(*parsed, Value(c.value));
    const Result<Value> general = ParseGenerally(c.text, true);
    ASSERT_TRUE(general) << general.error().Message();
    EXPECT_EQ(*general, Value(c.value));
  }
  // Positions in errors stay where they were.
  const Result<Value> broken = Parse(R"(["\ud800", x])");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().Message(),
            "parse error at line 1, column 12: syntax error while parsing value - invalid "
            "literal; last read: '\"\\ufffd\", x'");
}

}  // namespace
}  // namespace sdk::common::json
