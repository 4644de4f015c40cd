#include "sdk/common/json/value.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/common/json/tree_reader.h"
#include "sdk/common/json/utf8.h"
#include "sdk/common/strings.h"

namespace sdk::common::json {
namespace {

// Deeper documents are refused, by the Reader too: the tree is freed and
// written recursively, and no document this program reads comes close.
constexpr auto kMaxDepth = static_cast<std::size_t>(Reader::kMaxDepth);

// The length of the escape "\uXXXX" at text[at] and its code unit; 0 when
// there is none.
std::size_t unicodeEscape(std::string_view text, std::size_t at, std::uint32_t& unit) {
  if (text.size() - at < 6 || text[at] != '\\' || text[at + 1] != 'u') return 0;
  unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return 0;
    unit = unit * 16 + static_cast<std::uint32_t>(digit);
  }
  return 6;
}

// `text` with every escaped surrogate that is not half of a pair written
// as the escape of U+FFFD, which takes as many bytes, so that every
// position the parser reports stays as it was. nlohmann refuses a lone
// surrogate; here it reads as U+FFFD, as bytes that are not UTF-8 do.
// Nothing when the text has none.
std::optional<std::string> replaceLoneSurrogates(std::string_view text) {
  std::optional<std::string> repaired;
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    std::uint32_t unit = 0;
    if (unicodeEscape(text, at, unit) == 0) {
      at += 2;  // any other escape, "\\" included
      continue;
    }
    std::uint32_t low = 0;
    if (unit >= 0xD800 && unit <= 0xDBFF && unicodeEscape(text, at + 6, low) != 0 &&
        low >= 0xDC00 && low <= 0xDFFF) {
      at += 12;  // a pair
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (!repaired) repaired.emplace(text);
      repaired->replace(at + 2, 4, "fffd");
    }
    at += 6;
  }
  return repaired;
}

// Builds a Value from nlohmann's event stream, so no intermediate tree is
// made and the nesting depth can be capped.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return put(Value()); }
  bool boolean(bool value) override { return put(Value(value)); }
  bool number_integer(number_integer_t value) override {
    return put(Value(static_cast<std::int64_t>(value)));
  }
  bool number_unsigned(number_unsigned_t value) override {
    // Small unsigned numbers are plain integers; only those above the signed
    // range keep the unsigned kind.
    if (value <= static_cast<number_unsigned_t>(INT64_MAX)) {
      return put(Value(static_cast<std::int64_t>(value)));
    }
    return put(Value(static_cast<std::uint64_t>(value)));
  }
  bool number_float(number_float_t value, const string_t&) override {
    return put(Value(static_cast<double>(value)));
  }
  bool string(string_t& value) override { return put(Value(std::move(value))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Value(Value::Object())); }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Value::Array())); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    std::string_view message = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (!message.empty() && message.front() == '[') {
      std::size_t end = message.find("] ");
      if (end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    // The position alone, without the "last read" text the message quotes.
    std::string where;
    if (message.starts_with("parse error at line ")) {
      where = std::string(message.substr(0, message.find(':')));
    } else {
      where = "parse error at byte " + std::to_string(position);
    }
    return fail(std::string(message), std::move(where));
  }

  Value TakeRoot() { return std::move(root_); }
  const std::optional<std::string>& Failure() const { return failure_; }
  // The failure without any of the text's content.
  const std::string& FailureWithoutContent() const { return failureWithoutContent_; }

 private:
  bool put(Value value) {
    add(std::move(value));
    return true;
  }
  Value* add(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& parent = *open_.back();
    if (parent.kind() == Value::Kind::kArray) {
      return &parent.AsArray().emplace_back(std::move(value));
    }
    // A repeated key keeps its last value.
    auto [slot, inserted] = parent.AsObject().insert_or_assign(std::move(key_), std::move(value));
    return &slot->second;
  }

  bool open(Value container) {
    if (open_.size() >= kMaxDepth) {
      return fail("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    open_.push_back(add(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  // `withoutContent` is the same failure told without quoting the text;
  // empty when the message quotes none of it.
  bool fail(std::string message, std::string withoutContent = "") {
    if (!failure_) {
      failureWithoutContent_ = withoutContent.empty() ? message : std::move(withoutContent);
      failure_ = std::move(message);
    }
    return false;
  }

  Value root_;
  std::vector<Value*> open_;
  std::string key_;
  std::optional<std::string> failure_;
  std::string failureWithoutContent_;
};

}  // namespace

Result<Value> ParseGenerally(std::string_view text, bool wholeText) {
  if (IsBlank(text, kJsonSpace)) {
    return std::unexpected(Error("unexpected end of JSON input", ErrorKind::kDecode)
                               .WithDetail("unexpected end of JSON input"));
  }
  // Bytes that are not UTF-8 read as U+FFFD (inside strings; anywhere else
  // they are a syntax error either way).
  std::string repaired;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      repaired = ReplaceInvalidUtf8(text);
      text = repaired;
      break;
    }
    i += length;
  }
  std::optional<std::string> withoutLoneSurrogates = replaceLoneSurrogates(text);
  if (withoutLoneSurrogates) text = *withoutLoneSurrogates;
  TreeBuilder builder;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                      nlohmann::json::input_format_t::json, wholeText);
  if (!ok || builder.Failure()) {
    if (!builder.Failure()) {
      return std::unexpected(Error("invalid JSON", ErrorKind::kDecode).WithDetail("invalid JSON"));
    }
    return std::unexpected(
        Error(*builder.Failure(), ErrorKind::kDecode).WithDetail(builder.FailureWithoutContent()));
  }
  return builder.TakeRoot();
}

double Value::NumberAsDouble() const {
  switch (kind()) {
    case Kind::kInteger:
      return static_cast<double>(AsInteger());
    case Kind::kUnsigned:
      return static_cast<double>(AsUnsigned());
    case Kind::kDouble:
      return AsDouble();
    default:
      return 0;
  }
}

const Value* Value::Find(std::string_view key) const {
  if (kind() != Kind::kObject) return nullptr;
  const Object& members = AsObject();
  if (auto exact = members.find(key); exact != members.end()) return &exact->second;
  for (const auto& [name, member] : members) {
    if (EqualIgnoringAsciiCase(name, key)) return &member;
  }
  return nullptr;
}

Result<Value> Parse(std::string_view text) {
  if (std::optional<Value> read = ReadTree(text, true)) return std::move(*read);
  return ParseGenerally(text, true);
}

Result<Value> ParseFirst(std::string_view text) {
  if (std::optional<Value> read = ReadTree(text, false)) return std::move(*read);
  return ParseGenerally(text, false);
}

std::string DescribeWithoutContent(const Error& error) {
  if (error.Kind() != ErrorKind::kDecode) return error.Message();
  return error.Detail().empty() ? "invalid JSON document" : error.Detail();
}

}  // namespace sdk::common::json
