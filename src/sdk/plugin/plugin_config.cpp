/*
 * Stores a plug-in's settings as a map of JSON values and hands them out converted to the type the
 * caller asks for. The map is read through the persistor on first use, and each Set or Erase
 * writes it back whole. The typed getters share one path: Get copies the value under a shared
 * lock, a converter tries to turn it into the wanted type, and a refusal becomes an error naming
 * the key. Changes take the lock exclusively.
 */
#include "sdk/plugin/plugin_config.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/configuration/persistor.h"

namespace sdk::plugin {

using common::Error;
using common::Result;
using common::Status;
using common::json::Value;

// The store's map as a file: a JSON object, two blanks per level, keys in
// byte order. Reading keeps members the file does not name.
class pluginData : public tarvenn::configuration::DataInterface {
 public:
  Result<std::string> Marshal() override {
    return common::json::Encode(values, common::json::Indent::kTwoBlanks);
  }
  Status Unmarshal(std::string_view bytes) override {
    Result<Value> tree = common::json::Parse(bytes);
    // Text that does not parse returns here, before the map in memory is touched.
    if (!tree) return tree.error();
    return common::json::DecodeInto(*tree, values);
  }

  Value::Object values;
};

namespace {

// These are Go's spellings of the types, used for the "but got" part of the type error; they match
// the expected names the getters pass.
std::string storedTypeName(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      return "<nil>";
    case Value::Kind::kBool:
      return "bool";
    case Value::Kind::kInteger:
      return "int64";
    case Value::Kind::kUnsigned:
      return "uint64";
    case Value::Kind::kDouble:
      return "float64";
    case Value::Kind::kString:
      return "string";
    case Value::Kind::kArray:
      return "[]interface {}";
    case Value::Kind::kObject:
      return "map[string]interface {}";
  }
  return "<nil>";
}

// A number in plain decimal: integers as they are, doubles in the fewest
// digits that read back to the same double, never with an exponent.
std::string plainNumber(const Value& value) {
  if (value.kind() == Value::Kind::kInteger) return std::to_string(value.AsInteger());
  if (value.kind() == Value::Kind::kUnsigned) return std::to_string(value.AsUnsigned());
  // The longest fixed form belongs to tiny doubles, with somewhat over 320 characters, and the
  // largest double has 309 digits, so 400 bytes are enough.
  char buffer[400];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value.AsDouble(), std::chars_format::fixed);
  if (error != std::errc()) return {};
  return std::string(buffer, end);
}

// Null, arrays and objects have no text form and give nothing, which the getters turn into a type
// error.
std::optional<std::string> toText(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kString:
      return value.AsString();
    case Value::Kind::kBool:
      return value.AsBool() ? "true" : "false";
    case Value::Kind::kInteger:
    case Value::Kind::kUnsigned:
    case Value::Kind::kDouble:
      return plainNumber(value);
    default:
      return std::nullopt;
  }
}

// Numbers are refused, even 0 and 1, although the texts "0" and "1" are accepted. Case matters
// beyond the listed spellings: "tRUE" gives nothing.
std::optional<bool> toBool(const Value& value) {
  if (value.kind() == Value::Kind::kBool) return value.AsBool();
  if (value.kind() != Value::Kind::kString) return std::nullopt;
  const std::string& text = value.AsString();
  for (std::string_view yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

// A 64-bit integer with an optional sign: hexadecimal after 0x or 0X, octal
// after a leading 0, decimal otherwise.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The length tests keep short texts meaningful: "0" stays decimal zero, and a bare "0x" falls to
  // the octal branch, where the "x" is refused. "0x1F" gives 31, "010" gives 8, and "09" fails
  // because 9 is no octal digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
    text.remove_prefix(1);
  }
  // A sign may stand once, before the base prefix, so "--5" and "0x-5" are refused.
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // from_chars stops at the first character it cannot use, so comparing the end refuses texts such
  // as "12px".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative && magnitude > limit) return std::nullopt;
  // The negative side reaches one further: 9223372036854775808 is accepted with a minus and
  // refused without.
  if (negative && magnitude > limit + 1) return std::nullopt;
  // The negation is done on the unsigned value, where it wraps by definition. Negating the
  // smallest int64's magnitude as a signed number would overflow.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::optional<std::int64_t> toInteger(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kInteger:
      return value.AsInteger();
    case Value::Kind::kUnsigned:
      if (value.AsUnsigned() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(value.AsUnsigned());
    case Value::Kind::kDouble: {
      // Truncation goes towards zero, so 2.9 gives 2 and -2.9 gives -2.
      double number = std::trunc(value.AsDouble());
      // Outside the 64-bit range (or not a number) there is no integer to give.
      if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(number);
    }
    case Value::Kind::kString:
      // Text must be a whole number: the stored number 1.5 reads as 1, but the text "1.5" is
      // refused.
      return parseInteger(value.AsString());
    default:
      return std::nullopt;
  }
}

std::optional<double> toFloat(const Value& value) {
  if (value.IsNumber()) return value.NumberAsDouble();
  if (value.kind() != Value::Kind::kString) return std::nullopt;
  std::string_view text = value.AsString();
  // from_chars accepts a leading minus but no plus, so one plus is dropped: "+1.5" reads as 1.5.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  double number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// Converts all elements or none: one that the converter refuses fails the whole list, so positions
// never shift. With toInteger, [1, "2", 3.7] gives 1, 2, 3, while [1, true] gives nothing.
template <class T, class Convert>
std::optional<std::vector<T>> toList(const Value& value, Convert convert) {
  if (value.kind() != Value::Kind::kArray) return std::nullopt;
  std::vector<T> list;
  for (const Value& element : value.AsArray()) {
    std::optional<T> converted = convert(element);
    if (!converted) return std::nullopt;
    list.push_back(std::move(*converted));
  }
  return list;
}

std::optional<std::string> toListText(const Value& value) {
  // A null element becomes an empty text and keeps its place; toText alone would refuse it and
  // fail the list.
  if (value.IsNull()) return std::string();
  return toText(value);
}

}  // namespace

// The message carries the key and the type names but not the stored value itself.
Error PluginConfigInvalidTypeError(std::string_view key, std::string_view expectedType,
                                   const Value& value) {
  return Error("plugin config: invalid type of value for key '" + std::string(key) +
               "', expected type " + std::string(expectedType) + ", but got " +
               storedTypeName(value));
}

PluginConfig::PluginConfig(std::unique_ptr<tarvenn::configuration::Persistor> persistor)
    : persistor_(std::move(persistor)), data_(std::make_unique<pluginData>()) {}

// Defined here because destroying data_ needs the complete pluginData type, which this file
// defines.
PluginConfig::~PluginConfig() = default;

void PluginConfig::load() const {
  // Getters arrive here under a shared lock, so several threads may come at once; call_once lets
  // one fill the map while the others wait. A failed load still counts as done, so the file is not
  // read again by this object.
  std::call_once(loaded_, [this] {
    Status failure = persistor_->Load(*data_);
    // A file that cannot be read for want of permission stays as it is;
    // any other failure (malformed content) is replaced by what memory
    // holds. Nothing reports a failure here: the getters have no error
    // path for it.
    if (failure && failure->Code() != EACCES && failure->Code() != EPERM) {
      persistor_->Save(*data_);
    }
  });
}

// Writes the whole map, so the callers hold the exclusive lock. When writing fails, the change
// stays in memory and is written with the next successful save.
Status PluginConfig::save() {
  Status failure = persistor_->Save(*data_);
  if (!failure) return std::nullopt;
  return Error(i18n::T("Unable to save plugin config: ") + failure->Message());
}

std::optional<Value> PluginConfig::Get(std::string_view key) const {
  std::shared_lock lock(mutex_);
  load();
  auto found = data_->values.find(key);
  // A stored null counts as absent, so Exists is false for it and the typed getters return their
  // default.
  if (found == data_->values.end() || found->second.IsNull()) return std::nullopt;
  // The value is copied while the lock is held, so the caller may use it after other threads
  // change the map.
  return found->second;
}

bool PluginConfig::Exists(std::string_view key) const { return Get(key).has_value(); }

// No conversion takes place: a stored value of another kind than the default is returned as it is.
Value PluginConfig::GetWithDefault(std::string_view key, Value defaultValue) const {
  std::optional<Value> value = Get(key);
  return value ? std::move(*value) : std::move(defaultValue);
}

// Tells three cases apart: an absent key gives the default, a convertible value gives the result,
// and a value the converter refuses gives an error, not the default. With a default of 5,
// GetIntWithDefault returns 5 for a missing key but fails for the text "abc".
template <class T, class Convert>
Result<T> PluginConfig::typed(std::string_view key, std::string_view typeName, T defaultValue,
                              Convert convert) const {
  std::optional<Value> value = Get(key);
  if (!value) return defaultValue;
  std::optional<T> converted = convert(*value);
  if (!converted) return std::unexpected(PluginConfigInvalidTypeError(key, typeName, *value));
  return std::move(*converted);
}

Result<bool> PluginConfig::GetBool(std::string_view key) const {
  return GetBoolWithDefault(key, false);
}
Result<bool> PluginConfig::GetBoolWithDefault(std::string_view key, bool defaultValue) const {
  return typed(key, "bool", defaultValue, toBool);
}
Result<double> PluginConfig::GetFloat(std::string_view key) const {
  return GetFloatWithDefault(key, 0.0);
}
Result<double> PluginConfig::GetFloatWithDefault(std::string_view key, double defaultValue) const {
  return typed(key, "float64", defaultValue, toFloat);
}
Result<std::vector<double>> PluginConfig::GetFloatSlice(std::string_view key) const {
  // The lambda fixes the element converter, because typed calls its converter with the value
  // alone.
  return typed(key, "[]float64", std::vector<double>(),
               [](const Value& value) { return toList<double>(value, toFloat); });
}
Result<std::int64_t> PluginConfig::GetInt(std::string_view key) const {
  return GetIntWithDefault(key, 0);
}
Result<std::int64_t> PluginConfig::GetIntWithDefault(std::string_view key,
                                                     std::int64_t defaultValue) const {
  return typed(key, "int", defaultValue, toInteger);
}
Result<std::vector<std::int64_t>> PluginConfig::GetIntSlice(std::string_view key) const {
  return typed(key, "[]int", std::vector<std::int64_t>(),
               [](const Value& value) { return toList<std::int64_t>(value, toInteger); });
}
Result<std::string> PluginConfig::GetString(std::string_view key) const {
  return GetStringWithDefault(key, std::string());
}
Result<std::string> PluginConfig::GetStringWithDefault(std::string_view key,
                                                       std::string defaultValue) const {
  // Scalars of other kinds are turned into text, so a stored 8080 reads as "8080" and true as
  // "true".
  return typed(key, "string", std::move(defaultValue), toText);
}
Result<std::vector<std::string>> PluginConfig::GetStringSlice(std::string_view key) const {
  return typed(key, "[]string", std::vector<std::string>(),
               [](const Value& value) { return toList<std::string>(value, toListText); });
}
// Members are returned with their stored kinds, nulls and nested objects included; the value
// itself must be an object.
Result<Value::Object> PluginConfig::GetStringMap(std::string_view key) const {
  return typed(key, "map[string]interface {}", Value::Object(),
               [](const Value& value) -> std::optional<Value::Object> {
                 if (value.kind() != Value::Kind::kObject) return std::nullopt;
                 return value.AsObject();
               });
}
Result<std::map<std::string, std::string>> PluginConfig::GetStringMapString(
    std::string_view key) const {
  return typed(key, "map[string]string", std::map<std::string, std::string>(),
               [](const Value& value) -> std::optional<std::map<std::string, std::string>> {
                 if (value.kind() != Value::Kind::kObject) return std::nullopt;
                 std::map<std::string, std::string> texts;
                 for (const auto& [name, member] : value.AsObject()) {
                   std::optional<std::string> text = toText(member);
                   // Unlike in GetStringSlice, a null member fails the whole map here, because
                   // toText is used without the null rule for lists.
                   if (!text) return std::nullopt;
                   texts.emplace(name, std::move(*text));
                 }
                 return texts;
               });
}

Status PluginConfig::Set(std::string_view key, Value value) {
  std::unique_lock lock(mutex_);
  // Loading must come before the change: save writes the whole map, so the file's other keys would
  // be lost, and a later first load could overwrite the new value.
  load();
  // Setting null keeps the key in the map, although Get then reports it as absent; Erase removes
  // the key.
  data_->values.insert_or_assign(std::string(key), std::move(value));
  return save();
}

Status PluginConfig::Erase(std::string_view key) {
  std::unique_lock lock(mutex_);
  load();
  auto found = data_->values.find(key);
  if (found != data_->values.end()) data_->values.erase(found);
  // Saves even when the key was not there, so the returned status tells whether the file could be
  // written.
  return save();
}

}  // namespace sdk::plugin
