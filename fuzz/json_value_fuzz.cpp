// Reads any bytes as a JSON document, writes what was read in each layout,
// and reads that again: the second tree must hold the same values, and
// after one more round the written text must be a fixed point. A tree the
// Reader's shortcut reads, as a whole text or as its first value, must be
// exactly the general parser's (kinds included).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/common/json/tree_reader.h"
#include "sdk/common/json/value.h"
#include "sdk/common/json/writer.h"

namespace {

using sdk::common::Result;
using sdk::common::json::Indent;
using sdk::common::json::Value;

// Exact integers may come back as doubles and integral doubles as integers
// (1.0 is written as 1), so numbers compare by value. Texts that were not
// UTF-8 were already repaired by the reader.
bool sameValues(const Value& left, const Value& right) {
  if (left.IsNumber() && right.IsNumber()) {
    const bool leftExact = left.kind() != Value::Kind::kDouble;
    const bool rightExact = right.kind() != Value::Kind::kDouble;
    if (leftExact && rightExact) return left == right;
    return left.NumberAsDouble() == right.NumberAsDouble();
  }
  if (left.kind() != right.kind()) return false;
  switch (left.kind()) {
    case Value::Kind::kArray: {
      const Value::Array& a = left.AsArray();
      const Value::Array& b = right.AsArray();
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameValues(a[i], b[i])) return false;
      }
      return true;
    }
    case Value::Kind::kObject: {
      const Value::Object& a = left.AsObject();
      const Value::Object& b = right.AsObject();
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !sameValues(i->second, j->second)) return false;
      }
      return true;
    }
    default:
      return left == right;
  }
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// Reads back `text`, written from `tree`: it must be JSON holding the same
// values. Returns the tree read back.
Value readBack(const Value& tree, const std::string& text) {
  Result<Value> again = sdk::common::json::Parse(text);
  if (!again) fail("written text does not read back:", again.error().Message() + "\n" + text);
  if (!sameValues(tree, *again)) fail("written text reads back as another tree:", text);
  return std::move(*again);
}

// One write may still change a number's kind (a double -0 is written as -0,
// which reads back as the integer 0); from the second write on, the text is
// a fixed point.
void roundTrip(const Value& tree, Indent indent) {
  const Value once = readBack(tree, sdk::common::json::Write(tree, indent));
  const std::string text = sdk::common::json::Write(once, indent);
  const Value twice = readBack(once, text);
  const std::string textAgain = sdk::common::json::Write(twice, indent);
  if (textAgain != text)
    fail("writing the tree read back changes the text:", text + "\n" + textAgain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool wholeText : {true, false}) {
    if (std::optional<Value> direct = sdk::common::json::ReadTree(text, wholeText)) {
      Result<Value> general = sdk::common::json::ParseGenerally(text, wholeText);
      if (!general)
        fail("the Reader takes a text the general parser refuses:", general.error().Message());
      if (!(*direct == *general)) fail("the Reader reads another tree than the general parser", "");
    }
  }
  Result<Value> tree = sdk::common::json::Parse(text);
  Result<Value> first = sdk::common::json::ParseFirst(text);
  // A whole document is also its own first value.
  if (tree && (!first || !sameValues(*tree, *first))) fail("ParseFirst disagrees with Parse", "");
  if (first) {
    for (Indent indent : {Indent::kNone, Indent::kTab, Indent::kTwoBlanks})
      roundTrip(*first, indent);
  }
  (void)sdk::common::json::Quote(text);
  return 0;
}
