#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/json/element_stream.h"
#include "sdk/common/json/reader.h"
#include "sdk/common/json/record.h"
#include "sdk/common/json/tree_decode.h"
#include "sdk/common/json/tree_reader.h"
#include "sdk/common/json/value.h"

namespace sdk::common::json {

// Decoding records straight from JSON text, without the generic tree: the
// way the records decoder (decode.h) reads, since a long answer (thousands
// of history records) would otherwise be held three times, as text, as tree
// and as records.
//
// The result is always the one the tree (tree_decode.h) gives for the same
// text, error texts included. The direct reading handles the regular case: well-formed
// text with each field named once and every value of its field's kind.
// Anything else (a syntax error, a key that two members claim, a value of
// the wrong kind, text the Reader refuses) makes it give up, and the text is
// decoded through the tree instead, which applies every rule and words
// every error.
//
//   ReadFirstInto(body, policy)  the first JSON value of `body` (answers);
//   ReadInto(text, record)       the whole text is one JSON value.
// Both write into a copy of `out` and keep it only when the direct reading
// succeeds, so a value given up half-way never shows.
//
// Every type that tree_decode.h reads is read here; bool, the integer types,
// double, std::string, lists, optionals, maps, records and Value directly,
// any other type (types with their own JsonRead) through a generic value
// read here. ElementStream (below) is read only this way.

// Per-type direct reading: Read returns false to give up. A type of its own
// (one with a JsonRead) is read as a generic value first, then by its
// JsonRead.
template <class T>
struct JsonScan {
  static bool Read(Reader& reader, T& out) {
    Value value;
    if (!ReadTreeValue(reader, value)) return false;
    Decoder decoder(JsonRead<T>::TypeName());
    ReadValue(decoder, value, out);
    return !decoder.FirstError();
  }
};

template <>
struct JsonScan<Value> {
  static bool Read(Reader& reader, Value& out) { return ReadTreeValue(reader, out); }
};

template <class T>
bool ScanValue(Reader& reader, T& out) {
  return JsonScan<T>::Read(reader, out);
}

// Steps through the open array (after BeginArray), calling `element()` to
// read each element; false when the reading gives up.
template <class Element>
bool ScanElements(Reader& reader, Element&& element) {
  for (;;) {
    switch (reader.NextElement()) {
      case Reader::Step::kItem:
        if (!element()) return false;
        break;
      case Reader::Step::kEnd:
        return true;
      case Reader::Step::kFailed:
        return false;
    }
  }
}

// Steps through the open object (after BeginObject), calling
// `member(key)` to read or skip each member's value; `expected()` names the
// key likely to come next (see Reader::NextKey).
template <class Member, class Expected>
bool ScanMembers(Reader& reader, Member&& member, Expected&& expected) {
  std::string_view key;
  for (;;) {
    switch (reader.NextKey(key, expected())) {
      case Reader::Step::kItem:
        if (!member(key)) return false;
        break;
      case Reader::Step::kEnd:
        return true;
      case Reader::Step::kFailed:
        return false;
    }
  }
}

template <>
struct JsonScan<bool> {
  static bool Read(Reader& reader, bool& out) {
    switch (reader.Peek()) {
      case Reader::Kind::kBool:
        return reader.Bool(out);
      case Reader::Kind::kNull:
        return reader.Null();
      default:
        return false;
    }
  }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonScan<T> {
  static bool Read(Reader& reader, T& out) {
    using Limits = std::numeric_limits<T>;
    const Reader::Kind kind = reader.Peek();
    if (kind == Reader::Kind::kNull) return reader.Null();
    Reader::Number number;
    if (kind != Reader::Kind::kNumber || !reader.ReadNumber(number)) return false;
    if (number.kind == Reader::Number::Kind::kInteger) {
      const std::int64_t value = number.integer;
      if (value < static_cast<std::int64_t>(Limits::min()) ||
          (value >= 0 && static_cast<std::uint64_t>(value) > Limits::max())) {
        return false;
      }
      out = static_cast<T>(value);
      return true;
    }
    if (number.kind == Reader::Number::Kind::kUnsigned && number.unsignedValue <= Limits::max()) {
      out = static_cast<T>(number.unsignedValue);
      return true;
    }
    return false;
  }
};

template <>
struct JsonScan<double> {
  static bool Read(Reader& reader, double& out) {
    const Reader::Kind kind = reader.Peek();
    if (kind == Reader::Kind::kNull) return reader.Null();
    Reader::Number number;
    if (kind != Reader::Kind::kNumber || !reader.ReadNumber(number)) return false;
    return number.ToDouble(out);
  }
};

template <>
struct JsonScan<std::string> {
  static bool Read(Reader& reader, std::string& out) {
    const Reader::Kind kind = reader.Peek();
    if (kind == Reader::Kind::kNull) return reader.Null();
    std::string_view text;
    if (kind != Reader::Kind::kString || !reader.String(text)) return false;
    out.assign(text);
    return true;
  }
};

template <class T>
struct JsonScan<std::vector<T>> {
  static bool Read(Reader& reader, std::vector<T>& out) {
    const Reader::Kind kind = reader.Peek();
    if (kind == Reader::Kind::kNull) {
      out.clear();
      return reader.Null();
    }
    if (kind != Reader::Kind::kArray || !reader.BeginArray()) return false;
    out.clear();
    return ScanElements(reader, [&] { return ScanValue(reader, out.emplace_back()); });
  }
};

template <class T>
struct JsonScan<std::optional<T>> {
  static bool Read(Reader& reader, std::optional<T>& out) {
    const Reader::Kind kind = reader.Peek();
    if (kind == Reader::Kind::kNull) {
      out.reset();
      return reader.Null();
    }
    if constexpr (std::is_same_v<T, std::string>) {
      // A text made from the string at once costs less than an empty one
      // filled.
      if (!out && kind == Reader::Kind::kString) {
        std::string_view text;
        if (!reader.String(text)) return false;
        out.emplace(text);
        return true;
      }
    }
    if (!out) out.emplace();
    return ScanValue(reader, *out);
  }
};

template <class T, class Compare>
struct JsonScan<std::map<std::string, T, Compare>> {
  static bool Read(Reader& reader, std::map<std::string, T, Compare>& out) {
    const Reader::Kind kind = reader.Peek();
    if (kind == Reader::Kind::kNull) {
      out.clear();
      return reader.Null();
    }
    if (kind != Reader::Kind::kObject || !reader.BeginObject()) return false;
    // Members the map already held stay; a key named twice is the tree's
    // business (the last one wins there).
    std::vector<std::string> named;
    return ScanMembers(
        reader,
        [&](std::string_view key) {
          std::string name(key);
          for (const std::string& earlier : named) {
            if (earlier == name) return false;
          }
          named.push_back(name);
          return ScanValue(reader, out[std::move(name)]);
        },
        [] { return std::string_view(); });
  }
};

// The JSON keys of a record's fields, in declaration order, and how a key
// read from the text finds its field.
class FieldKeys {
 public:
  static constexpr std::size_t kMaxFields = 64;

  explicit FieldKeys(std::vector<std::string_view> keys);

  // The index of the field that `key` names (exactly, else ignoring ASCII
  // letter case), or -1. `guess` is tried first: members mostly come in the
  // order of the fields.
  int Find(std::string_view key, std::size_t guess = 0) const;
  // The key of field `index`, or "" past the last field.
  std::string_view Key(std::size_t index) const {
    return index < keys_.size() ? keys_[index] : std::string_view();
  }
  // False for a record whose keys this rule does not tell apart (two equal
  // but for case) or that has more than kMaxFields fields: such a record is
  // read through the tree.
  bool Readable() const { return readable_; }

 private:
  std::vector<std::string_view> keys_;
  bool readable_ = true;
};

template <Record T>
const FieldKeys& FieldKeysOf() {
  static const FieldKeys keys = [] {
    std::vector<std::string_view> collected;
    T probe{};
    auto collect = [&](std::string_view key, auto&, FieldOption = FieldOption::kNone) {
      collected.push_back(key);
    };
    T::JsonFields(probe, collect);
    return FieldKeys(std::move(collected));
  }();
  return keys;
}

// A record: each member goes to the field whose key it names. A field is
// claimed at most once here; a second member for the same field (repeated,
// or differing only in case) is left to the tree, which picks the winner.
template <Record T>
struct JsonScan<T> {
  static bool Read(Reader& reader, T& out) {
    const Reader::Kind kind = reader.Peek();
    if (kind == Reader::Kind::kNull) return reader.Null();
    const FieldKeys& keys = FieldKeysOf<T>();
    if (kind != Reader::Kind::kObject || !keys.Readable() || !reader.BeginObject()) return false;
    std::uint64_t claimed = 0;
    std::size_t next = 0;
    return ScanMembers(
        reader,
        [&](std::string_view key) {
          const int index = keys.Find(key, next);
          if (index < 0) return reader.Skip();
          next = static_cast<std::size_t>(index) + 1;
          const std::uint64_t bit = std::uint64_t{1} << index;
          if ((claimed & bit) != 0) return false;
          claimed |= bit;
          bool read = false;
          int at = 0;
          auto field = [&](std::string_view, auto& member, FieldOption = FieldOption::kNone) {
            if (at++ == index) read = ScanValue(reader, member);
          };
          T::JsonFields(out, field);
          return read;
        },
        [&] { return keys.Key(next); });
  }
};

template <class T>
struct JsonScan<ElementStream<T>> {
  static bool Read(Reader& reader, ElementStream<T>& out) {
    const Reader::Kind kind = reader.Peek();
    out.size = 0;
    if (kind == Reader::Kind::kNull) {
      out.present = false;
      return reader.Null();
    }
    if (kind != Reader::Kind::kArray || !reader.BeginArray()) return false;
    out.present = true;
    // Each element starts from a fresh value, as in a list; copying one
    // keeps the capacity the texts have grown.
    static const T kFresh{};
    T element{};
    return ScanElements(reader, [&] {
      element = kFresh;
      if (!ScanValue(reader, element)) return false;
      ++out.size;
      if (out.visit) out.visit(element);
      return true;
    });
  }
};

// Direct reading only: true when `text` (or its first value) was read into
// `out`, false when the reading gave up, with `out` partly written.
template <class T>
bool ScanFirst(std::string_view text, T& out) {
  Reader reader(text);
  return ScanValue(reader, out);
}

template <class T>
bool Scan(std::string_view text, T& out) {
  Reader reader(text);
  return ScanValue(reader, out) && reader.AtEnd();
}

// The direct reading into a copy of `out`, kept on success; else the tree.
template <class T>
Status ReadTextInto(std::string_view text, T& out, bool firstValue) {
  T copy = out;
  if (firstValue ? ScanFirst(text, copy) : Scan(text, copy)) {
    out = std::move(copy);
    return std::nullopt;
  }
  Result<Value> tree = firstValue ? ParseFirst(text) : Parse(text);
  if (!tree) return tree.error();
  return DecodeInto(*tree, out);
}

// As DecodeInto(Parse(text), out): the whole text is one JSON value.
template <class T>
Status ReadInto(std::string_view text, T& out) {
  return ReadTextInto(text, out, false);
}

// As DecodeInto(ParseFirst(text), out): the first JSON value of the text.
template <class T>
Status ReadFirstInto(std::string_view text, T& out) {
  return ReadTextInto(text, out, true);
}

}  // namespace sdk::common::json
