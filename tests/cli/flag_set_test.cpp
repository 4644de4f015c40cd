/*
 * Checks how FlagSet::Parse quotes a rejected boolean value inside its error message.
 */
#include "cli/flag_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

TEST(FlagSetTest, ABadBooleanValueIsQuotedInTheError) {
  struct Case {
    std::string value;
    std::string quoted;
  };
  // Quotes, backslashes and control characters come out as escapes: a real newline becomes the two
  // characters \n, and the byte 0x1b, which has no short form here, becomes the four characters
  // \x1b.
  const Case cases[] = {
      {"yes", R"("yes")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\r", R"("\n\t\r")"},
      {std::string("\x01\x1b\x7f", 3), R"("\x01\x1b\x7f")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},  // bytes above 0x7f stay as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    FlagSet flags({BoolFlag("json", "Print JSON")});
    const std::vector<std::string> args = {"--json=" + c.value};
    sdk::common::Result<std::vector<std::string>> rest = flags.Parse(args);
    ASSERT_FALSE(rest.has_value());
    EXPECT_EQ(rest.error().Message(),
              "invalid boolean value " + c.quoted + " for -json: parse error");
  }
}

}  // namespace
}  // namespace cli
