#include "sdk/common/json/tree_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sdk/common/json/value.h"

namespace sdk::common::json {
namespace {

// The Reader's tree is the general parser's, kinds included; every text it
// does not take goes to the general parser, and Parse gives what that
// parser gives.
TEST(TreeReaderTest, ReadsTheRegularCaseAsTheGeneralParserAndLeavesTheRest) {
  struct Case {
    std::string text;
    bool direct;  // the Reader takes it
  };
  const Case cases[] = {
      {R"({"Locale": "fr_FR", "Trace": "", "SSLDisabled": true, "HTTPTimeout": 0})", true},
      {" [null, false, \"\\u00e9\\ud83d\\ude00\\n\", {\"a\": []}, {}] ", true},
      {R"([0, -0, 9223372036854775807, -9223372036854775808, 18446744073709551615])", true},
      {R"([18446744073709551616, -9223372036854775809, 1.5, -2e-3, 1E2, 0.1])", true},
      {R"({"k": 1, "K": 2, "k": 3})", true},  // a repeated key keeps its last value
      {R"({"a": {"b": {"c": "\"quoted\" \/ \\"}}})", true},
      {"\"caf\xc3\xa9\"", true},
      {"\xef\xbb\xbf{}", false},                               // byte order mark
      {"\"caf\xe9\"", false},                                  // not UTF-8: the parser repairs it
      {R"([1e400])", false},                                   // overflow: the parser words it
      {R"([1e-400])", false},                                  // underflow
      {R"("\ud800")", false},                                  // a lone surrogate
      {std::string(300, '[') + std::string(300, ']'), false},  // deeper than the Reader goes
      {"{} x", false},
      {"[1,]", false},
      {"", false},
      {"tru", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Value> direct = ReadTree(c.text);
    EXPECT_EQ(direct.has_value(), c.direct);
    const Result<Value> general = ParseGenerally(c.text, true);
    const Result<Value> parsed = Parse(c.text);
    ASSERT_EQ(parsed.has_value(), general.has_value());
    if (general) {
      EXPECT_EQ(*parsed, *general);
      if (direct) {
        EXPECT_EQ(*direct, *general);
      }
    } else {
      EXPECT_FALSE(direct);
      EXPECT_EQ(parsed.error().Message(), general.error().Message());
    }
  }
}

}  // namespace
}  // namespace sdk::common::json
