#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/json/element_stream.h"
#include "sdk/common/json/record.h"
#include "sdk/common/json/value.h"
#include "sdk/common/json/writer.h"

namespace sdk::common::json {

// Writing records and other typed values with a Writer (writer.h).
//
//  - a record's fields come out in the order JsonFields lists them, under
//    their JSON keys; a kOmitEmpty field is left out when empty;
//  - std::optional<T> absent is null; std::vector<T> is an array ([] when
//    empty), so use std::optional<std::vector<T>> where an absent list must
//    come out as null;
//  - std::map<std::string, T> is an object with its members sorted by key
//    bytes; Value is written as the generic tree it holds.
//
//   std::string text = Encode(policy, Indent::kTab);  // policy-show --json
//   std::string body = Encode(statusRequest);          // compact
//
// A type of your own is made writable by specializing JsonWrite:
//   template <> struct JsonWrite<UnixTime> {
//     static void Write(Writer& writer, const UnixTime& value);
//   };
template <class T>
struct JsonWrite;

template <class T>
void WriteValue(Writer& writer, const T& value) {
  JsonWrite<T>::Write(writer, value);
}

template <>
struct JsonWrite<bool> {
  static void Write(Writer& writer, bool value) { writer.Bool(value); }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonWrite<T> {
  static void Write(Writer& writer, T value) {
    if constexpr (std::is_signed_v<T>) {
      writer.Integer(value);
    } else {
      writer.Unsigned(value);
    }
  }
};

template <>
struct JsonWrite<double> {
  static void Write(Writer& writer, double value) { writer.Double(value); }
};

template <>
struct JsonWrite<std::string> {
  static void Write(Writer& writer, const std::string& value) { writer.String(value); }
};

template <>
struct JsonWrite<Value> {
  static void Write(Writer& writer, const Value& value) { writer.Write(value); }
};

template <class T>
struct JsonWrite<std::vector<T>> {
  static void Write(Writer& writer, const std::vector<T>& value) {
    writer.BeginArray();
    for (const T& element : value) WriteValue(writer, element);
    writer.EndArray();
  }
};

template <class T>
struct JsonWrite<std::optional<T>> {
  static void Write(Writer& writer, const std::optional<T>& value) {
    if (value) {
      WriteValue(writer, *value);
    } else {
      writer.Null();
    }
  }
};

template <class T>
struct JsonWrite<ElementStream<T>> {
  static void Write(Writer& writer, const ElementStream<T>& value) {
    if (!value.present) {
      writer.Null();
      return;
    }
    writer.BeginArray();
    if (value.elements)
      value.elements([&writer](const T& element) { WriteValue(writer, element); });
    writer.EndArray();
  }
};

template <class T, class Compare>
struct JsonWrite<std::map<std::string, T, Compare>> {
  static void Write(Writer& writer, const std::map<std::string, T, Compare>& value) {
    writer.BeginObject();
    if constexpr (std::same_as<Compare, std::less<>> ||
                  std::same_as<Compare, std::less<std::string>>) {
      for (const auto& [key, member] : value) {  // already in key byte order
        writer.Key(key);
        WriteValue(writer, member);
      }
    } else {
      std::map<std::string_view, const T*> sorted;
      for (const auto& [key, member] : value) sorted.emplace(key, &member);
      for (const auto& [key, member] : sorted) {
        writer.Key(key);
        WriteValue(writer, *member);
      }
    }
    writer.EndObject();
  }
};

// True when a kOmitEmpty field is to be left out.
template <class T>
bool IsEmptyField(const T& value) {
  if constexpr (requires { value.empty(); }) {
    return value.empty();
  } else if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else {
    return false;
  }
}

template <Record T>
struct JsonWrite<T> {
  static void Write(Writer& writer, const T& value) {
    writer.BeginObject();
    auto field = [&](std::string_view key, const auto& member,
                     FieldOption option = FieldOption::kNone) {
      if (option == FieldOption::kOmitEmpty && IsEmptyField(member)) return;
      writer.Key(key);
      WriteValue(writer, member);
    };
    T::JsonFields(value, field);
    writer.EndObject();
  }
};

// The whole JSON text of `value`.
template <class T>
std::string Encode(const T& value, Indent indent = Indent::kNone) {
  Writer writer(indent);
  WriteValue(writer, value);
  return writer.Take();
}

}  // namespace sdk::common::json
