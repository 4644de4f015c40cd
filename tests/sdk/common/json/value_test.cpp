/*
 * Covers the way from JSON text to a `Value`: what is accepted, which kind a number gets, and how
 * failures are worded. Accepted texts are mostly judged by writing the tree back with `Write`, so
 * a change in the writer can break these tests too. Refused ones are judged by their message,
 * their error kind, or the description that leaves the content out. The last test parses nothing
 * and looks up members in an object built by hand.
 */
#include "sdk/common/json/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "sdk/common/json/writer.h"

namespace sdk::common::json {
namespace {

TEST(ParseTest, WholeTextMustBeOneValueWhileParseFirstIgnoresTheRest) {
  // Expected: the value written back, or the start of the error message.
  const std::string trailing = "parse error at line 1, column ";
  struct Case {
    std::string text;
    std::string whole;
    std::string first;
  };
  const Case cases[] = {
      {R"( {"a":1} )", R"({"a":1})", R"({"a":1})"},
      {R"({"a":1} trailing)", trailing, R"({"a":1})"},
      {R"({"a":1}{"b":2})", trailing, R"({"a":1})"},
      {"123abc", trailing, "123"},
      {R"({"a":)", trailing, trailing},
      {"", "unexpected end of JSON input", "unexpected end of JSON input"},
      {" \r\n\t", "unexpected end of JSON input", "unexpected end of JSON input"},
      {"null", "null", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Folds success and failure into one string, so that a case needs a single expected text for
    // each function.
    auto render = [](const Result<Value>& result) {
      return result ? Write(*result) : result.error().Message();
    };
    // Compared by prefix because the expected error texts are only the beginnings of the messages.
    EXPECT_TRUE(render(Parse(c.text)).starts_with(c.whole)) << render(Parse(c.text));
    EXPECT_TRUE(render(ParseFirst(c.text)).starts_with(c.first)) << render(ParseFirst(c.text));
  }
  Result<Value> empty = ParseFirst("  ");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Kind(), ErrorKind::kDecode);
  EXPECT_EQ(DescribeWithoutContent(empty.error()), "unexpected end of JSON input");
}

// Host files and token answers hold tokens: their failures must be told
// without a byte of the text.
TEST(ParseTest, AFailureCanBeToldWithoutQuotingTheText) {
  struct Case {
    std::string text;
    std::string withoutContent;
  };
  // Columns count from 1. In the third case the unquoted word starts after six characters, at
  // column 7; in the first, 30 characters are read and the end is reported at 31. The line break
  // in the second restarts the count. A number out of range is placed by byte instead, here 8, its
  // last digit.
  const Case cases[] = {
      {"{\"AccessToken\": \"bearer s3cr3t", "parse error at line 1, column 31"},
      {"{\n\"RefreshToken\": \"s3cr\x01t\"}", "parse error at line 2, column 22"},
      {"{\"t\": s3cr3t}", "parse error at line 1, column 7"},
      {"[1e99999]", "parse error at byte 8"},
      {"  ", "unexpected end of JSON input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Value> parsed = Parse(c.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(DescribeWithoutContent(parsed.error()), c.withoutContent);
  }
  // The full message keeps quoting what was read, for answers that hold no
  // secret.
  EXPECT_NE(Parse("{\"t\": \"s3\x01\"}").error().Message().find("s3"), std::string::npos);
  // An error that quotes no JSON passes through word for word.
  EXPECT_EQ(DescribeWithoutContent(Error("open x: Permission denied")),
            "open x: Permission denied");
}

TEST(ParseTest, NumbersKeepIntegersExactAndPassOthersThroughDouble) {
  struct Case {
    std::string text;
    Value::Kind kind;
    std::string written;
  };
  // 2^64 is one more than an unsigned integer holds, so it becomes a double and comes back as its
  // shortest digits padded with zeros, 18446744073709552000. "-0" is an integer and loses its
  // sign.
  const Case cases[] = {
      {"1234567890123456789", Value::Kind::kInteger, "1234567890123456789"},
      {"-9223372036854775808", Value::Kind::kInteger, "-9223372036854775808"},
      {"9223372036854775808", Value::Kind::kUnsigned, "9223372036854775808"},
      {"18446744073709551615", Value::Kind::kUnsigned, "18446744073709551615"},
      {"18446744073709551616", Value::Kind::kDouble, "18446744073709552000"},
      {"-9223372036854775809", Value::Kind::kDouble, "-9223372036854776000"},
      {"2.50", Value::Kind::kDouble, "2.5"},
      {"1.0", Value::Kind::kDouble, "1"},
      {"1e21", Value::Kind::kDouble, "1e+21"},
      {"1E2", Value::Kind::kDouble, "100"},
      {"0.0000001", Value::Kind::kDouble, "1e-7"},
      {"-0", Value::Kind::kInteger, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Value> value = Parse(c.text);
    ASSERT_TRUE(value) << value.error().Message();
    // The kind needs its own check because the text can hide it: 1.0 is a double yet is written as
    // "1".
    EXPECT_EQ(value->kind(), c.kind);
    EXPECT_EQ(Write(*value), c.written);
  }
}

TEST(ParseTest, RejectsWhatIsNotJson) {
  // All but the first break the grammar. 1e400 is well formed and is refused for its size, since
  // no double can hold it.
  const std::string cases[] = {
      "1e400", "{'a':1}",         "[1,]",          "{\"a\":1,}",
      "NaN",   "\"tab\tinside\"", "// comment\n1", "[\"\\u12\"]",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    Result<Value> value = Parse(text);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().Kind(), ErrorKind::kDecode);
    EXPECT_FALSE(value.error().Message().empty());
  }
}

// The second "b" replaces the number 1 with an object, nothing being merged, and "a" comes out
// first although it was read second.
TEST(ParseTest, DuplicateKeysKeepTheLastValueAndMembersComeOutSorted) {
  Result<Value> value = Parse(R"({"b":1,"a":2.50,"b":{"x":[true,false,null]}})");
  ASSERT_TRUE(value);
  EXPECT_EQ(Write(*value), R"({"a":2.5,"b":{"x":[true,false,null]}})");
}

TEST(ParseTest, InvalidUtf8InsideTextsReadsAsReplacementCharacter) {
  Result<Value> value = Parse(
      "[\"a\xFF"
      "b\", \"\xC3\xA9\"]");
  ASSERT_TRUE(value) << value.error().Message();
  // The literal is split because a hex escape takes in every hex digit that follows, and `b` is
  // one.
  EXPECT_EQ(value->AsArray()[0].AsString(),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Write(*value),
            "[\"a\xEF\xBF\xBD"
            "b\",\"\xC3\xA9\"]");
}

TEST(ParseTest, CapsNestingDepthInsteadOfOverflowingTheStack) {
  std::string accepted = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_TRUE(Parse(accepted));
  // 1001 is the first depth refused; a million shows that the limit applies before the nesting can
  // exhaust the stack.
  for (std::size_t depth : {1001u, 1000000u}) {
    std::string deep = std::string(depth, '[') + std::string(depth, ']');
    Result<Value> value = Parse(deep);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().Message(), "JSON nested deeper than 1000 levels");
  }
  std::string deepObjects;
  for (int i = 0; i < 5000; ++i) deepObjects += "{\"a\":";
  // Objects nested this deep must fail as well. The text is also never closed, so only the failure
  // is checked, not its message.
  EXPECT_FALSE(ParseFirst(deepObjects));
}

TEST(FindTest, ExactKeyWinsOverOneDifferingInCase) {
  Value object(Value::Object{{"Name", 1}, {"name", 2}, {"NAME", 3}, {"other", 4}});
  struct Case {
    std::string key;
    int found;  // 0: none
  };
  // "nAmE" has no exact match and three loose ones. The 3 belongs to "NAME", the first of them in
  // byte order, though "Name" is listed first above.
  const Case cases[] = {{"name", 2}, {"NAME", 3}, {"nAmE", 3}, {"OTHER", 4}, {"nam", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Value* member = object.Find(c.key);
    EXPECT_EQ(member == nullptr ? 0 : member->AsInteger(), c.found);
  }
  // Asking a value that is no object gives null, just like a missing key.
  EXPECT_EQ(Value(Value::Array{}).Find("a"), nullptr);
}

}  // namespace
}  // namespace sdk::common::json
