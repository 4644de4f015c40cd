/*
 * Checks integer parsing and a command-line parser that is set up with options bound to variables
 * or callbacks and then given the arguments. The parse helper registers one option of each kind
 * against a Read, so a test passes its arguments and looks at the fields afterwards. A result of
 * std::nullopt means success; otherwise the string is a one-line error with control characters
 * escaped.
 */
#include "sandbox/common/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sandbox {
namespace {

TEST(ParseIntegerTest, TakesWholeDecimalIntegersWithinTheBoundsOnly) {
  struct Case {
    std::string text;
    int64_t minimum;
    int64_t maximum;
    std::optional<int64_t> value;
  };
  // Both bounds are inclusive, as the INT64_MIN and INT64_MAX rows show, and the text must be
  // consumed to its end, so 1.0 and 1e2 are refused rather than read as 1.
  const Case cases[] = {
      {"42", 0, 100, 42},
      {"-7", INT64_MIN, INT64_MAX, -7},
      {"9223372036854775807", INT64_MIN, INT64_MAX, INT64_MAX},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, INT64_MIN},
      {"9223372036854775808", INT64_MIN, INT64_MAX, std::nullopt},  // overflow
      {"101", 0, 100, std::nullopt},
      {"-1", 0, 100, std::nullopt},
      {"", 0, 100, std::nullopt},
      {"+1", 0, 100, std::nullopt},
      {" 1", 0, 100, std::nullopt},
      {"1 ", 0, 100, std::nullopt},
      {"1.0", 0, 100, std::nullopt},
      {"0x10", 0, 100, std::nullopt},
      {"1e2", 0, 1000, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInteger(c.text, c.minimum, c.maximum), c.value);
  }
}

// A command line of each kind of option, and what it read.
struct Read {
  bool quiet = false;
  std::string name;
  int64_t count = 1;
  bool range = false;
  std::string rangeValue;
  std::vector<std::string> files;
};

std::optional<std::string> parse(const std::vector<std::string>& arguments, Read& read) {
  CommandLine line;
  line.Switch({"--quiet", "-q"}, &read.quiet);
  line.Text({"--name"}, &read.name);
  line.Integer({"--count", "-c"}, &read.count, 1, 10);
  // The first callback decides whether a following argument belongs to --range. The second stores
  // the value or returns a complaint, which the parser wraps as option, complaint, value: "--range
  // must not be rx: rx".
  line.OptionalValue(
      {"--range"}, &read.range, [](const std::string& value) { return value.starts_with("r"); },
      [&](const std::string& value) -> std::optional<std::string> {
        if (value == "rx") return "must not be rx";
        read.rangeValue = value;
        return std::nullopt;
      });
  line.Positional([&](const std::string& value) -> std::optional<std::string> {
    // A positional complaint is reported as it stands, without a prefix, so it has to name the
    // value itself.
    if (read.files.size() == 2) return "two files at most: " + value;
    read.files.push_back(value);
    return std::nullopt;
  });
  return line.Parse(arguments);
}

TEST(CommandLineTest, ReadsEachKindOfOptionInAnyOrder) {
  Read read;
  // The name splits at its first equals sign, giving x=y. The lone - does not start with r, so
  // --range leaves it to the positional arguments, and the later --range=r2 supplies the value.
  ASSERT_EQ(parse({"a.json", "-q", "--name=x=y", "-c", "3", "--range", "-", "--range=r2"}, read),
            std::nullopt);
  EXPECT_TRUE(read.quiet);
  EXPECT_EQ(read.name, "x=y");
  EXPECT_EQ(read.count, 3);
  EXPECT_TRUE(read.range);
  EXPECT_EQ(read.rangeValue, "r2");
  EXPECT_EQ(read.files, (std::vector<std::string>{"a.json", "-"}));

  // An optional value is taken from the next argument only when it is one.
  Read alone;
  ASSERT_EQ(parse({"--range", "b.json"}, alone), std::nullopt);
  EXPECT_TRUE(alone.range);
  EXPECT_EQ(alone.rangeValue, "");
  EXPECT_EQ(alone.files, std::vector<std::string>{"b.json"});
  Read valued;
  ASSERT_EQ(parse({"--range", "r1", "b.json"}, valued), std::nullopt);
  EXPECT_EQ(valued.rangeValue, "r1");
}

TEST(CommandLineTest, RefusesWithOneLineNamingTheArgument) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--loud"}, "unknown argument: --loud"},
      {{"-x"}, "unknown argument: -x"},
      {{"--quiet=yes"}, "unknown argument: --quiet=yes"},
      {{"-q=yes"}, "unknown argument: -q=yes"},
      {{"--name"}, "--name needs a value"},
      {{"--count", "11"}, "--count must be an integer from 1 to 10: 11"},
      {{"-c", "two"}, "-c must be an integer from 1 to 10: two"},
      {{"--range=rx"}, "--range must not be rx: rx"},
      {{"a", "b", "c"}, "two files at most: c"},
      {{"--\x1b[2J"}, "unknown argument: --\\x1b[2J"},
      {{"--count", "\x1b"}, "--count must be an integer from 1 to 10: \\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Read read;
    EXPECT_EQ(parse(c.arguments, read), c.error);
  }
  // With no positional callback registered, a plain argument counts as unknown.
  CommandLine none;
  EXPECT_EQ(none.Parse({"file"}), "unknown argument: file");
}

}  // namespace
}  // namespace sandbox
