#include "sdk/common/json/tree_decode.h"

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
  auto text = [&](bool withDigits) {
    return "json: cannot unmarshal " + describe(value, withDigits) + " into " +
           (path_.empty() ? std::string("value") : "field " + fieldPath()) + " of type " +
           std::string(typeName);
  };
  // Without the digits of a number for callers that must not quote content.
  error_ = Error(text(numericTarget), ErrorKind::kDecode).WithDetail(text(false));
}

void Decoder::Fail(std::string message) {
  if (error_) return;
  // A message of a type's own reader may quote the value; the field alone
  // says where without quoting it.
  std::string withoutContent = "json: invalid value for ";
  withoutContent += path_.empty() ? "value of type " + rootType_ : "field " + fieldPath();
  error_ = Error(std::move(message), ErrorKind::kDecode).WithDetail(std::move(withoutContent));
}

std::string Decoder::fieldPath() const {
  std::string path = rootType_;
  for (const std::string& key : path_) path += "." + key;
  return path;
}

}  // namespace sdk::common::json
