#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::json {

class Value;

// How a document is laid out: compact (request bodies, metadata), one tab per
// level (command output), two blanks per level (host files, plug-in store).
enum class Indent { kNone, kTab, kTwoBlanks };

// Streams one JSON document into a text. Records write their fields in
// declaration order with Key() then a value; generic trees go through
// Write(const Value&), which sorts object members by key bytes.
//
// Texts are escaped as follows: `"` and `\` with a backslash; \n \r \t by
// name; other control characters, `<`, `>`, `&`, U+2028 and U+2029 as \u00xx
// with lower-case hex digits; bytes that are not valid UTF-8 as \ufffd.
// Doubles come out in the shortest form that reads back to the same double:
// plain from 1e-6 up to but excluding 1e21 (and zero), otherwise with an
// exponent such as 1e+21 or 1e-7. Integers are plain decimal.
//
// Empty objects and arrays are written as {} and [] even when indented. No
// line feed follows the document.
class Writer {
 public:
  // Hands the document written so far to a caller that writes it out, so
  // that a long document is never held whole.
  using Sink = std::function<void(std::string_view)>;
  static constexpr std::size_t kSinkChunk = 64 * 1024;

  explicit Writer(Indent indent = Indent::kNone);
  // With a sink, the text goes to `sink` in pieces of about kSinkChunk
  // bytes as it grows; Text() and Take() hold only what has not gone yet.
  Writer(Indent indent, Sink sink);

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);

  void String(std::string_view text);
  void Integer(std::int64_t value);
  void Unsigned(std::uint64_t value);
  void Double(double value);
  void Bool(bool value);
  void Null();
  void Write(const Value& value);

  // The document written so far.
  const std::string& Text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  struct Level {
    bool isObject = false;
    int members = 0;
  };
  // What goes before the next value: the comma after an earlier member and
  // the start of its line; nothing after a key. Hands a full text to the
  // sink first.
  std::string_view beforeValue();
  // A line feed and the indentation of the current level, after a comma
  // when `comma`; only the comma (or nothing) when compact.
  std::string_view lineStart(bool comma) const;
  void open(char bracket, bool isObject);
  void close(char bracket);

  Indent indent_;
  Sink sink_;
  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
  // A comma, a line feed and the indentation of the deepest level so far,
  // from which lineStart takes its views.
  std::string lineStarts_;
};

// Shorthands: the escaped, quoted form of one text; a whole generic tree.
std::string Quote(std::string_view text);
std::string Write(const Value& value, Indent indent = Indent::kNone);

}  // namespace sdk::common::json
