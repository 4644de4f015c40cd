#include "sdk/common/json/value.h"

#include <cstddef>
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

// Deeper documents are refused: the tree is freed and written recursively,
// and no document this program reads comes close.
constexpr std::size_t kMaxDepth = 1000;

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
  if (std::optional<Value> read = ReadTree(text)) return std::move(*read);
  return ParseGenerally(text, true);
}

Result<Value> ParseFirst(std::string_view text) { return ParseGenerally(text, false); }

std::string DescribeWithoutContent(const Error& error) {
  if (error.Kind() != ErrorKind::kDecode) return error.Message();
  return error.Detail().empty() ? "invalid JSON document" : error.Detail();
}

}  // namespace sdk::common::json
