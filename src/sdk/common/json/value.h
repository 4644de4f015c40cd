#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sdk/common/error.h"

namespace sdk::common::json {

// A generic JSON tree. Objects keep their members sorted by key bytes (the
// order every writer uses for generic objects); a duplicate key read from
// text keeps its last value. Numbers keep their kind: an integer that fits
// 64 bits stays exact (kInteger, or kUnsigned above the signed range), every
// other number is a double.
class Value {
 public:
  enum class Kind { kNull, kBool, kInteger, kUnsigned, kDouble, kString, kArray, kObject };
  using Array = std::vector<Value>;
  using Object = std::map<std::string, Value, std::less<>>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool value) : data_(value) {}
  Value(int value) : data_(static_cast<std::int64_t>(value)) {}
  Value(std::int64_t value) : data_(value) {}
  Value(std::uint64_t value) : data_(value) {}
  Value(double value) : data_(value) {}
  Value(std::string value) : data_(std::move(value)) {}
  Value(std::string_view value) : data_(std::string(value)) {}
  Value(const char* value) : data_(std::string(value)) {}
  Value(Array value) : data_(std::move(value)) {}
  Value(Object value) : data_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const { return kind() == Kind::kNull; }
  bool IsNumber() const {
    return kind() == Kind::kInteger || kind() == Kind::kUnsigned || kind() == Kind::kDouble;
  }

  // Accessors; each requires the matching kind.
  bool AsBool() const { return std::get<bool>(data_); }
  std::int64_t AsInteger() const { return std::get<std::int64_t>(data_); }
  std::uint64_t AsUnsigned() const { return std::get<std::uint64_t>(data_); }
  double AsDouble() const { return std::get<double>(data_); }
  const std::string& AsString() const { return std::get<std::string>(data_); }
  const Array& AsArray() const { return std::get<Array>(data_); }
  Array& AsArray() { return std::get<Array>(data_); }
  const Object& AsObject() const { return std::get<Object>(data_); }
  Object& AsObject() { return std::get<Object>(data_); }

  // Any number as a double (integers converted).
  double NumberAsDouble() const;

  // The member `key` of an object: an exact match first, else the first
  // member whose key equals it ignoring ASCII letter case. Null when this is
  // not an object or has no such member.
  const Value* Find(std::string_view key) const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array,
               Object>
      data_;
};

// Reads one JSON value that makes up the whole text (blanks around it
// allowed). Trailing text, an empty text and malformed JSON are errors of
// kind kDecode whose message says what is wrong and where.
Result<Value> Parse(std::string_view text);

// Reads the first JSON value of the text and ignores whatever follows it, as
// the REST client does with answer bodies.
Result<Value> ParseFirst(std::string_view text);

}  // namespace sdk::common::json
