/*
 * Holds two routes from JSON text to a record against each other: the direct reading, and the
 * general parser's tree decoded afterwards. `readsLikeTheTree` runs both from the same starting
 * value, compares error and result, and returns whether the direct route took the whole text by
 * itself. That return value splits the documents into those the direct route must read and those
 * it must hand over. The later tests use no tree: they call `ScanFirst` on small records, encode a
 * streamed list, and drive a `Reader` step by step.
 */
#include "sdk/common/json/scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"
#include "sdk/common/json/tree_reader.h"

namespace sdk::common::json {
namespace {

struct Item {
  std::string Name;
  std::int64_t Count = 0;

  static constexpr std::string_view kJsonName = "Item";
  // `Self` is left open, so the one list of names can serve both a record being filled and a const
  // one being written.
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("name", self.Name);
    fields("count", self.Count);
  }
};

// One field of every kind the direct reading handles, and a generic one.
struct Sample {
  std::string Text;
  std::int64_t Number = 0;
  std::uint64_t Big = 0;
  // Narrower than the other integers on purpose: 2147483648 is a valid 64-bit number but one too
  // many here, which gives the range check something to refuse.
  std::int32_t Small = 0;
  bool Flag = false;
  double Ratio = 0;
  // The optional keeps `null` apart from `[]`; both texts are among the documents below.
  std::optional<std::vector<Item>> Items;
  std::optional<Item> Child;
  Item Plain;
  std::map<std::string, std::int64_t> Limits;
  Value Raw;

  static constexpr std::string_view kJsonName = "Sample";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("text", self.Text);
    fields("number", self.Number);
    fields("big", self.Big);
    fields("small", self.Small);
    fields("flag", self.Flag);
    fields("ratio", self.Ratio);
    fields("items", self.Items);
    fields("child", self.Child);
    fields("plain", self.Plain);
    fields("limits", self.Limits);
    fields("raw", self.Raw);
  }
};

// A record with a list that is passed one element at a time.
struct Page {
  // Reading hands elements to `visit` and writing fetches them from `elements`, so the list itself
  // is never held here.
  ElementStream<Item> Items;
  std::int64_t Total = 0;

  static constexpr std::string_view kJsonName = "Page";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("items", self.Items);
    fields("total", self.Total);
  }
};

// `nested(2, "7")` gives `[[7]]`. `depth` must not be negative, since the cast would turn it into
// a huge length.
std::string nested(int depth, std::string_view inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

// The general parser's tree of the text, decoded into `out`: the reference
// (without the tree's own shortcut, which shares the Reader).
template <class T>
Status treeInto(std::string_view text, T& out, bool firstValue) {
  // The second argument of `ParseGenerally` asks for the whole text, the opposite of `firstValue`,
  // hence the negation.
  Result<Value> tree = ParseGenerally(text, !firstValue);
  // Leaving here keeps `out` untouched; only a failure inside `DecodeInto` can leave it partly
  // filled.
  if (!tree) return tree.error();
  return DecodeInto(*tree, out);
}

// Checks that ReadInto and ReadFirstInto leave `start` as the tree does,
// with the same error text, and returns whether the direct reading alone
// read the whole text.
bool readsLikeTheTree(std::string_view text, const Sample& start = {}) {
  for (bool firstValue : {false, true}) {
    SCOPED_TRACE(firstValue ? "first value" : "whole text");
    // Each route and each pass gets its own copy of `start`, because reading adds to what the
    // record already holds and a shared one would carry results over.
    Sample expected = start;
    const Status expectedError = treeInto(text, expected, firstValue);
    Sample actual = start;
    const Status actualError = firstValue ? ReadFirstInto(text, actual) : ReadInto(text, actual);
    // These are EXPECTs because gtest's ASSERTs return without a value and do not compile in a
    // function that returns bool.
    EXPECT_EQ(actualError.has_value(), expectedError.has_value());
    if (actualError && expectedError) {
      EXPECT_EQ(actualError->Message(), expectedError->Message());
    }
    // `Sample` has no equality of its own, so the encoded texts stand in for it. The comparison
    // also runs after an error, which makes the state left behind part of the contract.
    EXPECT_EQ(Encode(actual), Encode(expected));
  }
  // A third copy, for the verdict only: what `Scan` leaves in it is not compared, and `Scan`
  // covers the whole text, not just the first value.
  Sample direct = start;
  return Scan(text, direct);
}

// The two nesting documents sit exactly on the limit: the outer object is one level and
// `nested(999)` adds the rest, 1000 in all. The next test goes one level further with
// `nested(1000)`.
TEST(ScanTest, ReadsRegularDocumentsDirectlyAndAsTheTreeDoes) {
  const std::string documents[] = {
      "{}",
      "null",
      R"( {"text": "plain", "number": -9223372036854775808, "big": 18446744073709551615,
           "small": -2147483648, "flag": true, "ratio": 2.5e-3, "unknown": [1, {"a": [null]}]} )",
      R"({"TEXT": "case", "Number": 9223372036854775807, "RATIO": 7, "raw": {"b": 1, "a": [2.50]}})",
      R"({"text": "\"\\\/\b\f\n\r\t \u00e9\u0000 \ud83d\ude00 é 😀 <&>", "flag": false})",
      R"({"items": [{"name": "a", "count": 1}, {"Name": "b"}], "child": {"count": -0},
          "plain": {"name": "p"}, "limits": {"x": 1, "y": 2}})",
      R"({"items": null, "child": null, "plain": null, "limits": null, "raw": null,
          "text": null, "number": null, "flag": null, "ratio": null})",
      R"({"items": [], "limits": {}, "raw": []})",
      "{\"text\": \"\x7f\"}",
      // lone surrogates read as U+FFFD
      R"({"text": "\ud800 \udc00 \ud800\u0041 \udc00\ud800", "raw": ["\udfff"]})",
      R"({"unknown": ["\ud800"], "items": [{"name": "\udbff"}]})",
      // an underflow reads as zero, in a member no field claims too
      R"({"ratio": 0e400, "unknown": [1e-400, -1e-400]})",
      R"({"ratio": 1.7976931348623157e308, "unknown": -1.7976931348623157e308})",
      // nesting up to the one limit, in a member no field claims or in a value
      R"({"unknown": )" + nested(999) + "}",
      R"({"raw": )" + nested(999) + "}",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    EXPECT_TRUE(readsLikeTheTree(document));
  }
}

// False from the helper means only that the direct reading did not finish the text, not that the
// text is bad. A repeated member, for instance, may still decode through the tree, and the helper
// demands that both routes end alike in either case.
TEST(ScanTest, GivesIrregularDocumentsToTheTree) {
  const std::string documents[] = {
      // two members for one field: the tree picks the winner
      R"({"text": "a", "text": "b"})",
      R"({"TEXT": "loose", "text": "exact"})",
      R"({"text": "exact", "Text": "loose", "TEXT": "louder"})",
      R"({"limits": {"x": 1, "x": 2}})",
      // values of the wrong kind, with the tree's error texts
      R"({"number": 1.5})",
      R"({"number": 1e2})",
      R"({"number": 9223372036854775808})",
      R"({"big": -1})",
      R"({"small": 2147483648})",
      R"({"text": 1, "number": "1"})",
      R"({"items": {}})",
      R"({"items": [{"count": true}]})",
      R"({"ratio": 1e400})",
      R"({"ratio": -1e-400})",
      "[]",
      R"("text")",
      // text the reader refuses
      "",
      "  ",
      "\xEF\xBB\xBF{}",
      "{\"text\": \"\xff\"}",
      "{\"text\": \"\xed\xa0\x80\"}",
      R"({"text": "\x"})",
      R"({"text": "\u12"})",
      "{\"text\": \"tab\there\"}",
      R"({"number": 01})",
      R"({"number": -})",
      R"({"number": 1.})",
      R"({"number": 1e})",
      R"({"number": +1})",
      R"({"items": [1,]})",
      R"({"text": "a",})",
      R"({"text" "a"})",
      R"({"flag": tru})",
      R"({"text": "unterminated)",
      R"({} trailing)",
      "{\"text\": \"a\", \f\"flag\": true}",
      "{\"text\": \"a\",\v\"flag\": true}",
      "{\"text\":\xc2\xa0\"a\"}",
      std::string("{\"text\": \"a\0\"}", 13),
      std::string("{\"text\": \"a\"}\0", 14),
      // a number too large for a double is refused wherever it stands, also
      // in a member no field claims and at any depth
      R"({"ratio": -1e400})",
      R"({"ratio": 1.8e308})",
      R"({"unknown": 1e400, "text": "a"})",
      R"({"text": "a", "unknown": -1e400})",
      R"({"unknown": [{"deep": 1.8e308}]})",
      R"({"unknown": 1)" + std::string(400, '0') + "}",
      R"({"raw": {"x": 1e400}})",
      R"({"items": [{"name": "a", "extra": 1e400}]})",
      R"({"child": {"count": 1, "x": 1.7976931348623159e308}})",
      R"({"unknown": )" + nested(150, "1e400") + "}",
      R"({"unknown": )" + nested(250, "1e400") + "}",
      R"({"raw": )" + nested(250, "1e400") + "}",
      // nesting beyond the one limit
      R"({"unknown": )" + nested(1000) + "}",
      R"({"raw": )" + nested(1000) + "}",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    EXPECT_FALSE(readsLikeTheTree(document));
  }
}

// No expected values are spelled out here. The starting record goes through both routes, and the
// test holds when they leave the same content behind.
TEST(ScanTest, ReadingIntoAValueKeepsWhatTheTextDoesNotName) {
  Sample start;
  start.Text = "kept";
  // "x" is named again by the text and "old" is not, so the map covers a key that is met and one
  // that is left alone.
  start.Limits = {{"old", 1}, {"x", 0}};
  start.Items = std::vector<Item>{{"gone", 1}};
  EXPECT_TRUE(readsLikeTheTree(R"({"flag": true, "limits": {"x": 2}, "items": []})", start));
  // An error half-way leaves what the tree leaves, not what was read before
  // the reading gave up.
  EXPECT_FALSE(readsLikeTheTree(R"({"flag": true, "text": "new", "number": "bad"})", start));
  // Here the text breaks off, so `treeInto` returns before decoding and the expected record is
  // `start` itself: `Flag` still false and `Text` still "kept". The line before differs in that
  // its text is sound JSON and fails only on the kind of `number`.
  EXPECT_FALSE(readsLikeTheTree(R"({"flag": true, "text": "new", "number": )", start));
}

TEST(ScanTest, FirstValueIgnoresWhatFollows) {
  Item item;
  EXPECT_TRUE(ScanFirst(R"({"name": "n"} and more)", item));
  EXPECT_EQ(item.Name, "n");
  // The same text fails once the whole of it has to be one value. What this call leaves in `item`
  // is not looked at.
  EXPECT_FALSE(Scan(R"({"name": "n"} and more)", item));
}

TEST(ScanTest, ElementStreamVisitsEachElementAndKeepsPresenceAndCount) {
  struct Case {
    std::string input;
    bool present;
    std::vector<std::string> names;
  };
  // In the first case "b" names no count and must show 0, not the 5 of the element before it. An
  // empty list and a null one both have size 0, so `present` alone tells them apart; a missing
  // member counts as not present.
  const Case cases[] = {
      {R"({"total": 2, "items": [{"name": "a", "count": 5}, {"name": "b"}]})",
       true,
       {"a:5", "b:0"}},
      {R"({"items": []})", true, {}},
      {R"({"items": null})", false, {}},
      {R"({})", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Page page;
    std::vector<std::string> seen;
    // Must be set before the scan, which calls it while reading. It copies what it needs into
    // `seen` and keeps no reference to the element.
    page.Items.visit = [&](const Item& item) {
      seen.push_back(item.Name + ":" + std::to_string(item.Count));
    };
    ASSERT_TRUE(ScanFirst(c.input, page));
    EXPECT_EQ(page.Items.present, c.present);
    EXPECT_EQ(page.Items.size, c.names.size());
    EXPECT_EQ(seen, c.names);
  }

  Page written;
  written.Items.present = true;
  // For writing the roles turn round: the record is given a `write` function and calls it once for
  // each element, in the order they should appear.
  written.Items.elements = [](const std::function<void(const Item&)>& write) {
    write(Item{"x", 1});
    write(Item{"y", 2});
  };
  EXPECT_EQ(Encode(written),
            R"({"items":[{"name":"x","count":1},{"name":"y","count":2}],"total":0})");
  // `present` decides alone: the list becomes null although `elements` is still set and would
  // supply two items.
  written.Items.present = false;
  EXPECT_EQ(Encode(written), R"({"items":null,"total":0})");
}

TEST(ReaderTest, NumbersKeepTheirKindAndDigits) {
  using Kind = Reader::Number::Kind;
  struct Case {
    const char* text;
    Kind kind;
    std::int64_t integer;
    std::uint64_t unsignedValue;
  };
  // The kind follows from the range: up to INT64_MAX a number is `kInteger`, from there to
  // UINT64_MAX `kUnsigned`, and beyond either end, or with a fraction or exponent, `kOther`. The
  // field that does not belong to the kind stays 0.
  const Case cases[] = {
      {"0", Kind::kInteger, 0, 0},
      {"-0", Kind::kInteger, 0, 0},
      {"9223372036854775807", Kind::kInteger, INT64_MAX, 0},
      {"-9223372036854775808", Kind::kInteger, INT64_MIN, 0},
      {"9223372036854775808", Kind::kUnsigned, 0, 9223372036854775808u},
      {"18446744073709551615", Kind::kUnsigned, 0, UINT64_MAX},
      {"18446744073709551616", Kind::kOther, 0, 0},
      {"-9223372036854775809", Kind::kOther, 0, 0},
      {"1.0", Kind::kOther, 0, 0},
      {"1E+2", Kind::kOther, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    Reader::Number number;
    ASSERT_TRUE(reader.ReadNumber(number));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(number.kind, c.kind);
    EXPECT_EQ(number.integer, c.integer);
    EXPECT_EQ(number.unsignedValue, c.unsignedValue);
    // The spelling survives the conversion: "-0" has the integer 0 but keeps its sign in the text.
    EXPECT_EQ(number.text, c.text);
  }
}

// A number is refused only when a double cannot hold it, as the tree
// refuses it; one too small reads (the tree makes it zero).
TEST(ReaderTest, SkipRefusesOnlyANumberTooLargeForADouble) {
  struct Case {
    std::string text;
    bool read;
  };
  // The magnitude counts, not the look of the exponent. 0.0000001e400 is 1e393 and is refused,
  // while a zero stays zero under any exponent. A 1 with 308 zeros is 1e308 and fits; a 2 in its
  // place exceeds the largest double, about 1.798e308. The last two exponents do not even fit in
  // 64 bits.
  const Case cases[] = {
      {"1e308", true},
      {"1.7976931348623157e308", true},
      {"1e309", false},
      {"-1e400", false},
      {"1.8e308", false},
      {"1" + std::string(308, '0'), true},
      {"2" + std::string(308, '0'), false},
      {"1e-400", true},
      {"0.0000001e400", false},
      {"0e999999999999", true},
      {"1e999999999999999999999", false},
      {"1e-999999999999999999999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    EXPECT_EQ(reader.Skip(), c.read);
    Reader::Number number;
    // A fresh `Reader` is needed, since `Skip` has already moved past the number or failed for
    // good. Both ways of consuming a number must agree.
    EXPECT_EQ(Reader(c.text).ReadNumber(number), c.read);
  }
}

TEST(ReaderTest, AFailureIsFinal) {
  Reader reader(R"([1, x, 2])");
  ASSERT_TRUE(reader.BeginArray());
  EXPECT_EQ(reader.NextElement(), Reader::Step::kItem);
  EXPECT_TRUE(reader.Skip());
  // The step reports only that another element follows; the bad `x` comes to light when `Skip`
  // tries to read it.
  EXPECT_EQ(reader.NextElement(), Reader::Step::kItem);
  EXPECT_FALSE(reader.Skip());
  EXPECT_TRUE(reader.Failed());
  // The remaining `, 2]` would be readable by itself, but after a failure the reader offers
  // nothing more, so a caller may check for errors once at the end of a loop.
  EXPECT_EQ(reader.NextElement(), Reader::Step::kFailed);
  EXPECT_EQ(reader.Peek(), Reader::Kind::kInvalid);
}

}  // namespace
}  // namespace sdk::common::json
