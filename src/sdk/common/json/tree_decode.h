#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/json/record.h"
#include "sdk/common/json/value.h"

namespace sdk::common::json {

// Reading a parsed tree (value.h) into records and other typed values: the
// rules of the records decoder (decode.h), which reads text straight into
// records where it can (scan.h) and falls back to these.
//
// The rules, for every record (see record.h) and every type below:
//  - object keys are matched to the fields' JSON keys: an exact match first,
//    else one that differs only in ASCII letter case; keys no field claims
//    are ignored; a missing key leaves the field as it was;
//  - null leaves a plain field as it was (zero for a fresh record), and makes
//    an std::optional absent and a std::vector empty;
//  - std::optional<std::vector<T>> keeps "absent or null" (nullopt) apart
//    from "present and empty"; std::optional<Record> is an absent record;
//  - a std::map<std::string, T> keeps members it already holds that the
//    document does not name; a list replaces what the field held;
//  - a value of the wrong kind (text for a number, a number for a text, a
//    fraction, exponent or out-of-range number for an integer, an array where
//    an object belongs, also at the top level) is an error of kind kDecode:
//      json: cannot unmarshal number 1.5 into field Policy.instanceMinCount of type int64
//      json: cannot unmarshal string into field Policy.policyTriggers.statWindow of type int64
//      json: cannot unmarshal array into value of type Policy
//    The first such error is returned; the other fields are still read, so
//    DecodeInto leaves everything readable filled in.
//
// Entry points (for text, see decode.h):
//   DecodeInto(value, x)  into an existing object, keeping what the value
//                         does not name (returns the first error or nothing);
//   DecodeValue<T>(value) a fresh T from a parsed tree.
//
// A type of your own is made readable by specializing JsonRead:
//   template <> struct JsonRead<UnixTime> {
//     static std::string TypeName() { return "UnixTime"; }
//     static void Read(Decoder& decoder, const Value& value, UnixTime& out);
//   };
// Read reports a wrong kind with decoder.Mismatch(value, TypeName()).

// The state of one decoding run: where it is and the first error met.
class Decoder {
 public:
  explicit Decoder(std::string rootType) : rootType_(std::move(rootType)) {}

  // Records that `value` does not fit a field of type `typeName`, unless an
  // error was recorded before. `numericTarget` adds the number's digits to
  // the message, as for integer fields.
  void Mismatch(const Value& value, std::string_view typeName, bool numericTarget = false);

  // Any error of your own (kind kDecode), unless one was recorded before.
  void Fail(std::string message);

  // The path of JSON keys to the value being read, for error messages.
  void Enter(std::string_view key) { path_.emplace_back(key); }
  void Leave() { path_.pop_back(); }

  const std::optional<Error>& FirstError() const { return error_; }

 private:
  std::string fieldPath() const;  // "Type.key.key"

  std::string rootType_;
  std::vector<std::string> path_;
  std::optional<Error> error_;
};

// Per-type reading; specialize for your own types (see above).
template <class T>
struct JsonRead;

template <class T>
void ReadValue(Decoder& decoder, const Value& value, T& out) {
  JsonRead<T>::Read(decoder, value, out);
}

template <>
struct JsonRead<bool> {
  static std::string TypeName() { return "bool"; }
  static void Read(Decoder& decoder, const Value& value, bool& out) {
    if (value.kind() == Value::Kind::kBool) {
      out = value.AsBool();
    } else if (!value.IsNull()) {
      decoder.Mismatch(value, TypeName());
    }
  }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonRead<T> {
  static std::string TypeName() {
    return (std::is_signed_v<T> ? "int" : "uint") + std::to_string(8 * sizeof(T));
  }
  static void Read(Decoder& decoder, const Value& value, T& out) {
    using Limits = std::numeric_limits<T>;
    switch (value.kind()) {
      case Value::Kind::kNull:
        return;
      case Value::Kind::kInteger: {
        std::int64_t number = value.AsInteger();
        if (number >= static_cast<std::int64_t>(Limits::min()) &&
            (number < 0 || static_cast<std::uint64_t>(number) <= Limits::max())) {
          out = static_cast<T>(number);
          return;
        }
        break;
      }
      case Value::Kind::kUnsigned:
        if (value.AsUnsigned() <= Limits::max()) {
          out = static_cast<T>(value.AsUnsigned());
          return;
        }
        break;
      default:
        break;
    }
    decoder.Mismatch(value, TypeName(), true);
  }
};

template <>
struct JsonRead<double> {
  static std::string TypeName() { return "float64"; }
  static void Read(Decoder& decoder, const Value& value, double& out) {
    if (value.IsNumber()) {
      out = value.NumberAsDouble();
    } else if (!value.IsNull()) {
      decoder.Mismatch(value, TypeName(), true);
    }
  }
};

template <>
struct JsonRead<std::string> {
  static std::string TypeName() { return "string"; }
  static void Read(Decoder& decoder, const Value& value, std::string& out) {
    if (value.kind() == Value::Kind::kString) {
      out = value.AsString();
    } else if (!value.IsNull()) {
      decoder.Mismatch(value, TypeName());
    }
  }
};

// Any JSON, kept as read (null included).
template <>
struct JsonRead<Value> {
  static std::string TypeName() { return "any"; }
  static void Read(Decoder&, const Value& value, Value& out) { out = value; }
};

template <class T>
struct JsonRead<std::vector<T>> {
  static std::string TypeName() { return "[]" + JsonRead<T>::TypeName(); }
  static void Read(Decoder& decoder, const Value& value, std::vector<T>& out) {
    if (value.IsNull()) {
      out.clear();
    } else if (value.kind() != Value::Kind::kArray) {
      decoder.Mismatch(value, TypeName());
    } else {
      out.clear();
      out.reserve(value.AsArray().size());
      for (const Value& element : value.AsArray()) {
        ReadValue(decoder, element, out.emplace_back());
      }
    }
  }
};

template <class T>
struct JsonRead<std::optional<T>> {
  static std::string TypeName() { return JsonRead<T>::TypeName(); }
  static void Read(Decoder& decoder, const Value& value, std::optional<T>& out) {
    if (value.IsNull()) {
      out.reset();
      return;
    }
    if (!out) out.emplace();
    ReadValue(decoder, value, *out);
  }
};

template <class T, class Compare>
struct JsonRead<std::map<std::string, T, Compare>> {
  static std::string TypeName() { return "map[string]" + JsonRead<T>::TypeName(); }
  static void Read(Decoder& decoder, const Value& value, std::map<std::string, T, Compare>& out) {
    if (value.IsNull()) {
      out.clear();
    } else if (value.kind() != Value::Kind::kObject) {
      decoder.Mismatch(value, TypeName());
    } else {
      for (const auto& [key, member] : value.AsObject()) {
        decoder.Enter(key);
        ReadValue(decoder, member, out[key]);
        decoder.Leave();
      }
    }
  }
};

template <Record T>
struct JsonRead<T> {
  static std::string TypeName() { return std::string(T::kJsonName); }
  static void Read(Decoder& decoder, const Value& value, T& out) {
    if (value.IsNull()) return;
    if (value.kind() != Value::Kind::kObject) {
      decoder.Mismatch(value, TypeName());
      return;
    }
    auto field = [&](std::string_view key, auto& member, FieldOption = FieldOption::kNone) {
      const Value* found = value.Find(key);
      if (found == nullptr) return;
      decoder.Enter(key);
      ReadValue(decoder, *found, member);
      decoder.Leave();
    };
    T::JsonFields(out, field);
  }
};

template <class T>
Status DecodeInto(const Value& value, T& out) {
  Decoder decoder(JsonRead<T>::TypeName());
  ReadValue(decoder, value, out);
  return decoder.FirstError();
}

template <class T>
Result<T> DecodeValue(const Value& value) {
  T out{};
  if (Status error = DecodeInto(value, out)) return std::unexpected(std::move(*error));
  return out;
}

}  // namespace sdk::common::json
