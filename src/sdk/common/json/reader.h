#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sdk::common::json {

// A forward-only reader of JSON text: the records decoder reads records
// straight from it (scan.h), and the tree reader its regular case
// (tree_reader.h).
//
// It accepts a strict subset of what Parse (value.h) accepts and reads every
// value it accepts exactly as Parse would. Whatever it does not handle in
// exactly that way it refuses: malformed text (a number too large for a
// double included, which the tree refuses too), bytes that are not UTF-8, a
// byte order mark, unescaped control characters, nesting deeper than
// kMaxDepth. After the first refusal every call fails, and the caller reads
// the text again through the generic tree, which gives the exact result or
// error text.
//
// The rules it shares with the tree: blanks are the four of JSON (space,
// tab, line feed, carriage return), skipped between tokens by every call;
// an escaped surrogate that is not half of a pair reads as U+FFFD, as bytes
// that are not UTF-8 do in the tree.
class Reader {
 public:
  // The deepest nesting that any reading of JSON accepts, the tree's
  // included: deeper text is refused whichever reader meets it.
  static constexpr int kMaxDepth = 1000;

  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject, kInvalid };

  // A number token. An integer without fraction or exponent that fits 64
  // bits is kInteger (also the non-negative ones up to INT64_MAX) or, above
  // that, kUnsigned; anything else (fraction, exponent, beyond 64 bits) is
  // kOther with only `text` set. A number too large for a double is not
  // read at all: ReadNumber refuses it.
  struct Number {
    enum class Kind { kInteger, kUnsigned, kOther };
    Kind kind = Kind::kOther;
    std::int64_t integer = 0;
    std::uint64_t unsignedValue = 0;
    std::string_view text;

    // The value as a double, as the tree reads it: an integer converted, any
    // other number correctly rounded from its text. False for a number so
    // close to zero that it underflows, whose reading is left to the tree.
    bool ToDouble(double& out) const;
  };

  // The result of stepping through a container.
  enum class Step { kItem, kEnd, kFailed };

  explicit Reader(std::string_view text) : text_(text) {}

  // The kind of the next value, judged by its first byte; kInvalid at the
  // end of the text, on a byte that starts no value and after a failure.
  Kind Peek() {
    if (failed_) return Kind::kInvalid;
    skipBlanks();
    if (position_ >= text_.size()) return Kind::kInvalid;
    return kindOf(text_[position_]);
  }

  // Each reads one value of its kind and fails on anything else.
  bool Null();
  bool Bool(bool& out);
  bool ReadNumber(Number& out);
  // The text of a string value: a view into the source when it has no
  // escapes, else into a buffer of the reader that the next String call
  // reuses.
  bool String(std::string_view& out);

  // Containers. Begin consumes the opening bracket. Next steps to the next
  // member (after a comma when one is due) and reads its key and colon, or
  // consumes the closing bracket (kEnd). After kItem the caller reads or
  // skips exactly one value. A key is valid until the next NextKey.
  // `expected` is a key that needs no escapes and is likely next: when the
  // text has it, `key` is `expected` itself (the same characters, so that
  // a caller may compare data pointers).
  bool BeginObject();
  Step NextKey(std::string_view& key, std::string_view expected = {});
  bool BeginArray();
  Step NextElement();

  // Reads one value of any kind, checking all of it.
  bool Skip();

  // Whether only blanks remain.
  bool AtEnd();

  bool Failed() const { return failed_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  // Called for every token, so kept inline.
  void skipBlanks() {
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++position_;
    }
  }
  static Kind kindOf(char first) {
    switch (first) {
      case '{':
        return Kind::kObject;
      case '[':
        return Kind::kArray;
      case '"':
        return Kind::kString;
      case 't':
      case 'f':
        return Kind::kBool;
      case 'n':
        return Kind::kNull;
      default:
        return first == '-' || (first >= '0' && first <= '9') ? Kind::kNumber : Kind::kInvalid;
    }
  }
  bool literal(std::string_view word);
  // The end of ReadNumber for a number that is not a 64-bit integer: fails
  // when it is too large for a double. Apart, so that the common case pays
  // nothing for it.
  [[gnu::cold, gnu::noinline]] bool otherNumber(std::string_view text, std::size_t integerDigits);
  bool open(Kind kind);
  Step step(char closing);
  bool string(std::string_view& out, std::string& scratch);
  bool escape(std::size_t& at, std::string& out);

  std::string_view text_;
  std::size_t position_ = 0;
  int depth_ = 0;
  bool first_ = false;
  bool failed_ = false;
  std::string valueScratch_;
  std::string keyScratch_;
};

}  // namespace sdk::common::json
