#include "sdk/common/json/tree_reader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "sdk/common/json/reader.h"

namespace sdk::common::json {
namespace {

// Reads one value into `out`; false when the Reader refuses something.
bool readValue(Reader& reader, Value& out) {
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
        case Reader::Number::Kind::kOther:
          break;
      }
      // Correctly rounded, as the general parser reads it; overflow and
      // underflow are left to that parser, which words them.
      double value = 0;
      const char* end = number.text.data() + number.text.size();
      const auto [stop, error] = std::from_chars(number.text.data(), end, value);
      if (error != std::errc() || stop != end || !std::isfinite(value)) return false;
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
        if (!readValue(reader, array.emplace_back())) return false;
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
        if (!readValue(reader, member)) return false;
      }
      out = Value(std::move(object));
      return true;
    }
    case Reader::Kind::kInvalid:
      break;
  }
  return false;
}

}  // namespace

std::optional<Value> ReadTree(std::string_view text) {
  Reader reader(text);
  Value root;
  if (!readValue(reader, root) || !reader.AtEnd()) return std::nullopt;
  return root;
}

}  // namespace sdk::common::json
