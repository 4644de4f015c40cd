/*
 * Checks how JSON text becomes typed objects and which message a mismatch gives. Two sample
 * structs list their members in JsonFields, and the decoder and encoder both work from that list.
 * The tests go from text to struct, and some back to text, to compare members, null handling and
 * exact error wording. Further cases cover number ranges, decoding into an object that already has
 * content, and input with trailing text.
 */
#include "sdk/common/json/decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/common/json/encode.h"

namespace sdk::common::json {
namespace {

struct Inner {
  std::string Name;
  std::int64_t Count = 0;

  // This name is what error messages show, as in `Outer.child of type Inner` or `[]Inner`.
  static constexpr std::string_view kJsonName = "Inner";
  // Self is a template parameter so that the one list can serve a mutable object being read into
  // and a const one being written.
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("name", self.Name);
    fields("count", self.Count);
  }
};

// Holds one member for each kind the decoder is tested on. Its member order in JsonFields is also
// the order of the encoded text the tests expect.
struct Outer {
  std::string Text;
  std::int64_t Number = 0;
  bool Flag = false;
  double Ratio = 0;
  // The optional keeps null apart from an empty list: no value is written as `null`, an empty
  // vector as `[]`.
  std::optional<std::vector<Inner>> Items;
  std::optional<Inner> Child;
  Inner Plain;
  std::map<std::string, std::int64_t> Limits;
  std::string Skippable;
  Value Raw;

  static constexpr std::string_view kJsonName = "Outer";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("text", self.Text);
    fields("number", self.Number);
    fields("flag", self.Flag);
    fields("ratio", self.Ratio);
    fields("items", self.Items);
    fields("child", self.Child);
    fields("plain", self.Plain);
    fields("limits", self.Limits);
    // Left out of the output when empty, which is why the first two expected texts below have no
    // `skippable`.
    fields("skippable", self.Skippable, FieldOption::kOmitEmpty);
    fields("raw", self.Raw);
  }
};

TEST(DecodeTest, ReadsFieldsIgnoringCaseAndUnknownKeys) {
  // `TEXT` and `text` both match the same member, and the exact spelling, which also comes last,
  // must win. The count is the largest int64; passing it through a double would round it to
  // 9223372036854775808.
  Result<Outer> outer = Decode<Outer>(R"({
      "TEXT": "loose", "text": "exact", "NUMBER": -5, "Flag": true, "ratio": 3,
      "items": [{"Name": "a", "COUNT": 9223372036854775807}],
      "child": {"name": "c"}, "plain": null, "limits": {"x": 1},
      "raw": {"z": [1.5]}, "unknown": [1, 2]})");
  ASSERT_TRUE(outer) << outer.error().Message();
  EXPECT_EQ(outer->Text, "exact");
  EXPECT_EQ(outer->Number, -5);
  EXPECT_TRUE(outer->Flag);
  EXPECT_EQ(outer->Ratio, 3);
  ASSERT_TRUE(outer->Items);
  ASSERT_EQ(outer->Items->size(), 1u);
  EXPECT_EQ((*outer->Items)[0].Name, "a");
  EXPECT_EQ((*outer->Items)[0].Count, INT64_MAX);
  ASSERT_TRUE(outer->Child);
  EXPECT_EQ(outer->Child->Name, "c");
  EXPECT_EQ(outer->Limits, (std::map<std::string, std::int64_t>{{"x", 1}}));
  // A Value member takes any JSON as it is, so writing it back gives the same nested content.
  EXPECT_EQ(Write(outer->Raw), R"({"z":[1.5]})");
}

TEST(DecodeTest, KeepsAbsentNullAndEmptyApartWhenWrittenBack) {
  struct Case {
    std::string input;
    std::string written;
  };
  // The first two rows expect the same output: an explicit null leaves a member as if its key were
  // absent. The third shows that empty lists and objects are not turned into null.
  const Case cases[] = {
      {"{}", R"({"text":"","number":0,"flag":false,"ratio":0,"items":null,"child":null,)"
             R"("plain":{"name":"","count":0},"limits":{},"raw":null})"},
      {R"({"items":null,"child":null,"plain":null,"skippable":null,"raw":null})",
       R"({"text":"","number":0,"flag":false,"ratio":0,"items":null,"child":null,)"
       R"("plain":{"name":"","count":0},"limits":{},"raw":null})"},
      {R"({"items":[],"child":{},"limits":{},"skippable":"s","raw":[]})",
       R"({"text":"","number":0,"flag":false,"ratio":0,"items":[],"child":{"name":"","count":0},)"
       R"("plain":{"name":"","count":0},"limits":{},"skippable":"s","raw":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Result<Outer> outer = Decode<Outer>(c.input);
    ASSERT_TRUE(outer) << outer.error().Message();
    EXPECT_EQ(Encode(*outer), c.written);
  }
}

TEST(DecodeTest, WrongKindsAreErrorsNamingFieldAndKinds) {
  struct Case {
    std::string input;
    std::string message;
  };
  // An integer member refuses `1e2` although it equals 100, and refuses 9223372036854775808, one
  // above the int64 maximum. Paths name the map key (`limits.x`) but give no index for a list
  // element (`items.count`). A mismatch at the top level has no field, so the message says
  // `value`.
  const Case cases[] = {
      {R"({"number":1.5})",
       "json: cannot unmarshal number 1.5 into field Outer.number of type int64"},
      {R"({"number":1e2})",
       "json: cannot unmarshal number 100 into field Outer.number of type int64"},
      {R"({"number":9223372036854775808})",
       "json: cannot unmarshal number 9223372036854775808 into field Outer.number of type int64"},
      {R"({"number":"1"})", "json: cannot unmarshal string into field Outer.number of type int64"},
      {R"({"text":1})", "json: cannot unmarshal number into field Outer.text of type string"},
      {R"({"flag":"true"})", "json: cannot unmarshal string into field Outer.flag of type bool"},
      {R"({"ratio":[]})", "json: cannot unmarshal array into field Outer.ratio of type float64"},
      {R"({"items":{}})", "json: cannot unmarshal object into field Outer.items of type []Inner"},
      {R"({"items":[{"count":true}]})",
       "json: cannot unmarshal bool into field Outer.items.count of type int64"},
      {R"({"child":"c"})", "json: cannot unmarshal string into field Outer.child of type Inner"},
      {R"({"limits":{"x":"1"}})",
       "json: cannot unmarshal string into field Outer.limits.x of type int64"},
      {R"({"limits":[]})",
       "json: cannot unmarshal array into field Outer.limits of type map[string]int64"},
      {"[]", "json: cannot unmarshal array into value of type Outer"},
      {R"("text")", "json: cannot unmarshal string into value of type Outer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Result<Outer> outer = Decode<Outer>(c.input);
    // Stops the test if decoding succeeded, since there would be no error to read below.
    ASSERT_FALSE(outer);
    EXPECT_EQ(outer.error().Kind(), ErrorKind::kDecode);
    EXPECT_EQ(outer.error().Message(), c.message);
  }
}

TEST(DecodeTest, IntegerWidthsAreChecked) {
  // 18446744073709551615 is 2^64 - 1, the largest uint64, and must come through exactly. The
  // refused values lie just outside their types: -1 below zero, and 2147483648 one above the int32
  // maximum.
  EXPECT_EQ(DecodeValue<std::uint64_t>(Value(std::uint64_t{18446744073709551615u})).value(),
            18446744073709551615u);
  EXPECT_EQ(DecodeValue<std::uint64_t>(Value(-1)).error().Message(),
            "json: cannot unmarshal number -1 into value of type uint64");
  EXPECT_EQ(DecodeValue<std::int32_t>(Value(std::int64_t{2147483648})).error().Message(),
            "json: cannot unmarshal number 2147483648 into value of type int32");
}

TEST(DecodeTest, IntoKeepsWhatTheDocumentDoesNotNameAndReadsPastAnError) {
  // Filled beforehand so that the checks can tell members that were kept, merged and replaced
  // apart.
  Outer outer;
  outer.Text = "kept";
  outer.Limits = {{"old", 1}, {"x", 0}};
  outer.Items = std::vector<Inner>{{"gone", 1}, {"gone too", 2}};
  Result<Value> document = Parse(R"({"number":"bad","flag":true,"limits":{"x":2},"items":[]})");
  ASSERT_TRUE(document);
  // The bad `number` comes first in the member list, yet the members after it are still filled in.
  // A caller that gets an error here therefore holds a partly updated object.
  Status error = DecodeInto(*document, outer);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(),
            "json: cannot unmarshal string into field Outer.number of type int64");
  EXPECT_EQ(outer.Text, "kept");
  EXPECT_TRUE(outer.Flag);
  // Maps are merged: `old` stays, and `x` goes from 0 to 2.
  EXPECT_EQ(outer.Limits, (std::map<std::string, std::int64_t>{{"old", 1}, {"x", 2}}));
  // Lists are replaced as a whole, so the two earlier items are gone.
  ASSERT_TRUE(outer.Items);
  EXPECT_TRUE(outer.Items->empty());
}

TEST(DecodeTest, AFailureCanBeToldWithoutTheValue) {
  Result<Outer> fraction = Decode<Outer>(R"({"number": 1.5})");
  ASSERT_FALSE(fraction);
  EXPECT_EQ(fraction.error().Message(),
            "json: cannot unmarshal number 1.5 into field Outer.number of type int64");
  // The same failure with the 1.5 from the input dropped, while the field and type names remain.
  EXPECT_EQ(DescribeWithoutContent(fraction.error()),
            "json: cannot unmarshal number into field Outer.number of type int64");
}

TEST(DecodeTest, FirstValueOnlyForDecodeFirst) {
  // DecodeFirst stops after the first complete value, so the text behind it does no harm; Decode
  // refuses the same input.
  EXPECT_EQ(DecodeFirst<Inner>(R"({"name":"n"} and more)").value().Name, "n");
  EXPECT_FALSE(Decode<Inner>(R"({"name":"n"} and more)"));
  // Empty input is an error even for DecodeFirst, because there is no first value to return.
  EXPECT_EQ(DescribeWithoutContent(DecodeFirst<Inner>("").error()), "unexpected end of JSON input");
}

}  // namespace
}  // namespace sdk::common::json
