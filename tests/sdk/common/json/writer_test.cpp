/*
 * Fixes the written form of JSON byte by byte: escapes in texts, the shape of numbers, indentation
 * and the order of members. The inputs are built in code and compared with literal texts, so the
 * parser plays no part and cannot hide a mistake of the writer. `Quote` and `Writer::Double` are
 * tested directly, the rest through `Write`.
 */
#include "sdk/common/json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "sdk/common/json/value.h"

namespace sdk::common::json {
namespace {

TEST(QuoteTest, EscapesExactlyTheListedCharacters) {
  struct Case {
    std::string input;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\0\x01\x08\x0c\x1f\x7f", 6), R"("\u0000\u0001\u0008\u000c\u001f)"
                                                 "\x7f\""},
      {"<APP_NAME> & co", R"("\u003cAPP_NAME\u003e \u0026 co")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},  // é € 😀
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},          // a real U+FFFD stays as it is
      {"a\xFFz", R"("a\ufffdz")"},
      {"\xC3", R"("\ufffd")"},                                // truncated sequence
      {"\xE2\x82", R"("\ufffd\ufffd")"},                      // one per byte
      {"\xC0\x80", R"("\ufffd\ufffd")"},                      // overlong
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},            // surrogate
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.input), c.quoted);
  }
}

TEST(WriterTest, DoublesTakeTheShortestFormWithExponentOutsideTheRange) {
  struct Case {
    double value;
    std::string text;
  };
  // Plain digits run from 1e-6 up to just below 1e21: 1e20 is written out in full, 1e21 becomes
  // "1e+21" and 1e-7 stays "1e-7", with no padding of the exponent. Negative zero keeps its sign.
  // NaN and infinity have no form in JSON and become null.
  const Case cases[] = {
      {2.50, "2.5"},
      {0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {-3.25, "-3.25"},
      {0.1, "0.1"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-10, "1.5e-10"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {-1e21, "-1e+21"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Writer writer;
    writer.Double(c.value);
    EXPECT_EQ(writer.Text(), c.text);
  }
}

TEST(WriterTest, LaysOutEachIndentation) {
  // A key and a text that need escapes, each after a line start.
  Value::Object inner{{"list", Value::Array{1, "x"}}, {"empty", Value::Array{}}, {"<k>", "\"q\""}};
  Value document(Value::Object{
      {"b", Value::Object(inner)}, {"a", true}, {"none", Value::Object{}}, {"z", nullptr}});
  struct Case {
    Indent indent;
    std::string text;
  };
  // Empty lists and objects stay on one line under every indentation, and the blank after a colon
  // appears only when there is indentation.
  const Case cases[] = {
      {Indent::kNone,
       R"({"a":true,"b":{"\u003ck\u003e":"\"q\"","empty":[],"list":[1,"x"]},"none":{},"z":null})"},
      {Indent::kTab,
       "{\n\t\"a\": true,\n\t\"b\": {\n\t\t\"\\u003ck\\u003e\": \"\\\"q\\\"\",\n\t\t\"empty\": "
       "[],\n\t\t\"list\": [\n\t\t\t1,\n\t\t\t\"x\"\n"
       "\t\t]\n\t},\n\t\"none\": {},\n\t\"z\": null\n}"},
      {Indent::kTwoBlanks,
       "{\n  \"a\": true,\n  \"b\": {\n    \"\\u003ck\\u003e\": \"\\\"q\\\"\",\n    \"empty\": "
       "[],\n    \"list\": [\n      1,\n      \"x\"\n"
       "    ]\n  },\n  \"none\": {},\n  \"z\": null\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.indent));
    EXPECT_EQ(Write(document, c.indent), c.text);
  }
  EXPECT_EQ(Write(Value::Array{}, Indent::kTab), "[]");
}

TEST(WriterTest, SortsGenericMembersByKeyBytes) {
  // Bytes compare as unsigned: B is 0x42, _ 0x5F, a 0x61, b 0x62, and é begins with 0xC3 and so
  // comes last. A signed comparison would put it first.
  Value document(Value::Object{{"b", 1}, {"B", 2}, {"\xC3\xA9", 3}, {"a", 4}, {"_", 5}});
  EXPECT_EQ(Write(document), "{\"B\":2,\"_\":5,\"a\":4,\"b\":1,\"\xC3\xA9\":3}");
}

TEST(WriterTest, WritesIntegersWithAllTheirDigits) {
  // Both extremes have more digits than a double can carry; passing through one would turn the
  // second into 18446744073709552000.
  Value document(Value::Array{std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::uint64_t>::max(), -1});
  EXPECT_EQ(Write(document), "[-9223372036854775808,18446744073709551615,-1]");
}

}  // namespace
}  // namespace sdk::common::json
