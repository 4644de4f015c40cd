#include "sdk/common/json/decode.h"

#include <string>

#include "sdk/common/json/writer.h"

namespace sdk::common::json {
namespace {

// How a value is named in an error: its JSON kind, with the digits of a
// number when the target is numeric (the digits are what is wrong there).
std::string describe(const Value& value, bool numericTarget) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kBool:
      return "bool";
    case Value::Kind::kString:
      return "string";
    case Value::Kind::kArray:
      return "array";
    case Value::Kind::kObject:
      return "object";
    default:
      return numericTarget ? "number " + Write(value) : "number";
  }
}

}  // namespace

void Decoder::Mismatch(const Value& value, std::string_view typeName, bool numericTarget) {
  if (error_) return;
  std::string message = "json: cannot unmarshal " + describe(value, numericTarget) + " into ";
  if (path_.empty()) {
    message += "value";
  } else {
    message += "field " + rootType_;
    for (const std::string& key : path_) message += "." + key;
  }
  message += " of type ";
  message += typeName;
  Fail(std::move(message));
}

void Decoder::Fail(std::string message) {
  if (!error_) error_ = Error(std::move(message), ErrorKind::kDecode);
}

}  // namespace sdk::common::json
