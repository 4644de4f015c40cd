#pragma once

#include <concepts>
#include <string_view>

namespace sdk::common::json {

// How one field of a record is written. kOmitEmpty leaves the member out of
// written JSON when the field is empty (an empty text, list, map or an
// absent optional); reading is the same for both.
enum class FieldOption { kNone, kOmitEmpty };

// A record is a plain struct that names itself and lists its fields once, in
// declaration order, for both reading (decode.h, tree_decode.h) and writing (encode.h):
//
//   struct Metadata {
//     std::string Guid;
//
//     static constexpr std::string_view kJsonName = "Metadata";
//     template <class Self, class Fields>
//     static void JsonFields(Self& self, Fields& fields) {
//       fields("guid", self.Guid);
//       // fields("scaleInAdjustment", self.ScaleInAdjustment, FieldOption::kOmitEmpty);
//     }
//   };
//
// `Self` is the record or the const record; `fields` is called with the JSON
// key, the member and optionally a FieldOption. kJsonName appears in
// decoding error messages ("... into field Metadata.guid of type string").
//
// Member types the helpers know: bool, the integer types, double,
// std::string, Value (any JSON, kept as read), std::vector<T>,
// std::optional<T>, std::map<std::string, T>, other records, and any type
// with a JsonRead specialization (see tree_decode.h).
template <class T>
concept Record = requires {
  { T::kJsonName } -> std::convertible_to<std::string_view>;
};

}  // namespace sdk::common::json
