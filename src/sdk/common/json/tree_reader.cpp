/*
 * Builds a Value tree by recursive descent over the forward-only Reader: the kind Peek reports
 * picks the branch, and arrays and objects call ReadTreeValue again for each child. A refusal at
 * any depth unwinds the whole recursion as false, which ReadTree turns into nullopt, so its
 * callers never see a half-filled tree.
 */
#include "sdk/common/json/tree_reader.h"

#include <string>
#include <utility>

namespace sdk::common::json {

bool ReadTreeValue(Reader& reader, Value& out) {
  switch (reader.Peek()) {
    case Reader::Kind::kNull:
      out = Value();
      return reader.Null();
    case Reader::Kind::kBool: {
      bool value = false;
      if (!reader.Bool(value)) return false;
      out = Value(value);
      return true;
    }
    case Reader::Kind::kNumber: {
      Reader::Number number;
      if (!reader.ReadNumber(number)) return false;
      switch (number.kind) {
        case Reader::Number::Kind::kInteger:
          out = Value(number.integer);
          return true;
        case Reader::Number::Kind::kUnsigned:
          out = Value(number.unsignedValue);
          return true;
        // This leaves only the inner switch: a number that is neither integer kind goes on to the
        // conversion to double below.
        case Reader::Number::Kind::kOther:
          break;
      }
      double value = 0;
      if (!number.ToDouble(value)) return false;
      out = Value(value);
      return true;
    }
    case Reader::Kind::kString: {
      std::string_view text;
      if (!reader.String(text)) return false;
      out = Value(text);
      return true;
    }
    case Reader::Kind::kArray: {
      if (!reader.BeginArray()) return false;
      Value::Array array;
      for (;;) {
        const Reader::Step step = reader.NextElement();
        if (step == Reader::Step::kFailed) return false;
        if (step == Reader::Step::kEnd) break;
        if (!ReadTreeValue(reader, array.emplace_back())) return false;
      }
      out = Value(std::move(array));
      return true;
    }
    case Reader::Kind::kObject: {
      if (!reader.BeginObject()) return false;
      Value::Object object;
      std::string_view key;
      for (;;) {
        const Reader::Step step = reader.NextKey(key);
        if (step == Reader::Step::kFailed) return false;
        if (step == Reader::Step::kEnd) break;
        // The key's text is the Reader's until the next key, which a nested
        // object reads: it is copied first. A repeated key keeps its last
        // value.
        Value& member = object.insert_or_assign(std::string(key), Value()).first->second;
        // The nested call fills the map slot in place; map references stay valid, and a failure
        // drops the placeholder null together with the local object.
        if (!ReadTreeValue(reader, member)) return false;
      }
      out = Value(std::move(object));
      return true;
    }
    case Reader::Kind::kInvalid:
      break;
  }
  return false;
}

std::optional<Value> ReadTree(std::string_view text, bool wholeText) {
  Reader reader(text);
  Value root;
  // The end is checked only after a value was read, so "1 2" yields nothing for the whole text but
  // 1 when only the first value is wanted.
  if (!ReadTreeValue(reader, root) || (wholeText && !reader.AtEnd())) return std::nullopt;
  return root;
}

}  // namespace sdk::common::json
