#pragma once

#include <string_view>
#include <utility>

#include "sdk/common/error.h"
#include "sdk/common/json/scan.h"
#include "sdk/common/json/tree_decode.h"

namespace sdk::common::json {

// The records decoder: JSON text into records and other typed values, by
// the rules of tree_decode.h. Every reading of text into a typed value
// (service answers, token payloads, catalogues) goes through it. It reads
// straight from the text where it can (scan.h) and otherwise through the
// tree (Parse, value.h), which applies every rule and words every error;
// both give the same result for every text, error texts included.
//
//   Decode<T>(text)            the whole text is one JSON value;
//   DecodeFirst<T>(text)       the first JSON value, the rest ignored (HTTP
//                              bodies);
//   ReadInto(text, x)          as Decode, into an existing value, keeping
//                              what the text does not name;
//   ReadFirstInto(text, x)     as DecodeFirst, into an existing value.
// A value given up half-way never shows: on an error `x` is left as the
// tree's reading leaves it. Malformed text gives the parse error of
// Parse/ParseFirst (value.h).
//
// Generic documents (host files, policy files) are trees: Parse, then
// DecodeInto or DecodeValue (tree_decode.h) for a record of the same text.

template <class T>
Result<T> Decode(std::string_view text) {
  T out{};
  if (Status error = ReadInto(text, out)) return std::unexpected(std::move(*error));
  return out;
}

template <class T>
Result<T> DecodeFirst(std::string_view text) {
  T out{};
  if (Status error = ReadFirstInto(text, out)) return std::unexpected(std::move(*error));
  return out;
}

}  // namespace sdk::common::json
