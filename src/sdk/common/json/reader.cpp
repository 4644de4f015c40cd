#include "sdk/common/json/reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "sdk/common/ascii_run.h"
#include "sdk/common/json/utf8.h"

namespace sdk::common::json {
namespace {

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Whether `text`, a number of valid syntax with `integerDigits` digits
// before its fraction, is too large for a double: the tree refuses such a
// number ("number overflow"). Without an exponent, up to 308 digits stay
// below 1e308, under the largest double, so only the rare longer or
// exponent form is converted to find out.
bool overflowsDouble(std::string_view text, std::size_t integerDigits) {
  constexpr std::size_t kSafeDigits = std::numeric_limits<double>::max_exponent10;
  if (integerDigits <= kSafeDigits && text.find_first_of("eE") == std::string_view::npos) {
    return false;
  }
  double value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc::result_out_of_range) return false;
  // Out of range either way: too large when the first significant digit
  // stands at 10^0 or above, too small (an underflow, which the tree reads)
  // when it stands below.
  std::size_t at = text.front() == '-' ? 1 : 0;
  long magnitude = 0;
  if (text[at] != '0') {
    magnitude = static_cast<long>(integerDigits) - 1;
    at += integerDigits;
  } else {
    ++at;
    if (at < text.size() && text[at] == '.') {
      for (++at; at < text.size() && text[at] == '0'; ++at) --magnitude;
      --magnitude;
    }
  }
  while (at < text.size() && text[at] != 'e' && text[at] != 'E') ++at;
  long exponentValue = 0;
  bool negative = false;
  if (at < text.size()) {
    ++at;
    if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
    // Saturated: any exponent past a million decides the sign alone.
    for (; at < text.size() && exponentValue < 1'000'000; ++at) {
      exponentValue = exponentValue * 10 + (text[at] - '0');
    }
  }
  return magnitude + (negative ? -exponentValue : exponentValue) >= 0;
}

}  // namespace

bool Reader::otherNumber(std::string_view text, std::size_t integerDigits) {
  return !overflowsDouble(text, integerDigits) || fail();
}

bool Reader::Number::ToDouble(double& out) const {
  switch (kind) {
    case Kind::kInteger:
      out = static_cast<double>(integer);
      return true;
    case Kind::kUnsigned:
      out = static_cast<double>(unsignedValue);
      return true;
    case Kind::kOther:
      break;
  }
  double value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool Reader::literal(std::string_view word) {
  if (failed_) return false;
  skipBlanks();
  if (text_.substr(position_, word.size()) != word) return fail();
  position_ += word.size();
  return true;
}

bool Reader::Null() { return literal("null"); }

bool Reader::Bool(bool& out) {
  if (Peek() != Kind::kBool) return fail();
  out = text_[position_] == 't';
  return literal(out ? "true" : "false");
}

bool Reader::ReadNumber(Number& out) {
  if (Peek() != Kind::kNumber) return fail();
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const char* const start = begin + position_;
  const char* at = start;
  const bool negative = *at == '-';
  if (negative) ++at;
  if (at == end || !isDigit(*at)) return fail();
  const char* const digits = at;
  if (*at == '0') {
    ++at;  // no leading zeros: a digit after it ends the number
  } else {
    while (at != end && isDigit(*at)) ++at;
  }
  const auto count = static_cast<std::size_t>(at - digits);
  bool integral = true;
  if (at != end && *at == '.') {
    integral = false;
    ++at;
    if (at == end || !isDigit(*at)) return fail();
    while (at != end && isDigit(*at)) ++at;
  }
  if (at != end && (*at == 'e' || *at == 'E')) {
    integral = false;
    ++at;
    if (at != end && (*at == '+' || *at == '-')) ++at;
    if (at == end || !isDigit(*at)) return fail();
    while (at != end && isDigit(*at)) ++at;
  }
  position_ = static_cast<std::size_t>(at - begin);

  out = Number();
  out.text = std::string_view(start, static_cast<std::size_t>(at - start));
  // Nineteen digits always fit 64 bits; a twentieth may not.
  constexpr std::size_t kSafeDigits = 19;
  if (!integral || count > kSafeDigits + 1) {
    out.kind = Number::Kind::kOther;
    return otherNumber(out.text, count);
  }
  std::uint64_t magnitude = 0;
  for (std::size_t i = 0; i < count && i < kSafeDigits; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(digits[i] - '0');
  }
  if (count == kSafeDigits + 1) {
    const auto last = static_cast<std::uint64_t>(digits[kSafeDigits] - '0');
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - last) / 10) {
      out.kind = Number::Kind::kOther;  // beyond 64 bits: the tree reads a double
      return true;
    }
    magnitude = magnitude * 10 + last;
  }
  constexpr auto kSignedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > kSignedMax + 1) {
      out.kind = Number::Kind::kOther;  // below the signed range: the tree reads a double
    } else {
      out.kind = Number::Kind::kInteger;
      // Unsigned negation keeps the most negative value exact.
      out.integer = static_cast<std::int64_t>(0 - magnitude);
    }
  } else if (magnitude <= kSignedMax) {
    out.kind = Number::Kind::kInteger;
    out.integer = static_cast<std::int64_t>(magnitude);
  } else {
    out.kind = Number::Kind::kUnsigned;
    out.unsignedValue = magnitude;
  }
  return true;
}

bool Reader::String(std::string_view& out) { return string(out, valueScratch_); }

bool Reader::string(std::string_view& out, std::string& scratch) {
  if (Peek() != Kind::kString) return fail();
  const std::size_t size = text_.size();
  const std::size_t start = position_ + 1;
  std::size_t at = start;
  // With escapes, the decoded text is built in `scratch`: the plain bytes
  // from `copied` on are appended at each escape and at the end.
  bool escaped = false;
  std::size_t copied = start;
  for (;;) {
    at += AsciiRun<'"', '\\'>(text_.substr(at));
    if (at >= size) return fail();
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (byte == '"') break;
    if (byte == '\\') {
      if (!escaped) scratch.clear();
      escaped = true;
      scratch.append(text_.substr(copied, at - copied));
      if (!escape(at, scratch)) return fail();
      copied = at;
      continue;
    }
    if (byte < 0x20) return fail();  // control characters must be escaped
    const std::size_t length = Utf8SequenceLength(text_, at);
    if (length == 0) return fail();
    at += length;
  }
  if (escaped) {
    scratch.append(text_.substr(copied, at - copied));
    out = scratch;
  } else {
    out = text_.substr(start, at - start);
  }
  position_ = at + 1;
  return true;
}

// Decodes the escape at text_[at] (a backslash) into `out` and moves `at`
// past it.
bool Reader::escape(std::size_t& at, std::string& out) {
  const std::size_t size = text_.size();
  if (at + 1 >= size) return false;
  const char kind = text_[at + 1];
  at += 2;
  switch (kind) {
    case '"':
    case '\\':
    case '/':
      out += kind;
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'u':
      break;
    default:
      return false;
  }
  auto hex4 = [&](std::size_t from, std::uint32_t& value) {
    if (from + 4 > size) return false;
    value = 0;
    for (std::size_t i = from; i < from + 4; ++i) {
      const int digit = hexValue(text_[i]);
      if (digit < 0) return false;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
  };
  std::uint32_t codePoint = 0;
  if (!hex4(at, codePoint)) return false;
  at += 4;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
    // A high surrogate and an escaped low one make one code point; any
    // other surrogate stands alone and reads as U+FFFD.
    std::uint32_t low = 0;
    if (codePoint <= 0xDBFF && at + 2 <= size && text_[at] == '\\' && text_[at + 1] == 'u' &&
        hex4(at + 2, low) && low >= 0xDC00 && low <= 0xDFFF) {
      at += 6;
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    } else {
      codePoint = kReplacementCharacter;
    }
  }
  appendUtf8(out, codePoint);
  return true;
}

bool Reader::open(Kind kind) {
  if (Peek() != kind) return fail();
  ++position_;
  first_ = true;
  if (++depth_ > kMaxDepth) return fail();
  return true;
}

bool Reader::BeginObject() { return open(Kind::kObject); }

bool Reader::BeginArray() { return open(Kind::kArray); }

Reader::Step Reader::step(char closing) {
  if (failed_) return Step::kFailed;
  skipBlanks();
  if (position_ >= text_.size()) {
    fail();
    return Step::kFailed;
  }
  const char c = text_[position_];
  if (c == closing) {
    ++position_;
    --depth_;
    first_ = false;  // the container is an item of its parent
    return Step::kEnd;
  }
  if (first_) {
    first_ = false;
    return Step::kItem;
  }
  if (c != ',') {
    fail();
    return Step::kFailed;
  }
  ++position_;
  return Step::kItem;
}

Reader::Step Reader::NextElement() { return step(']'); }

Reader::Step Reader::NextKey(std::string_view& key, std::string_view expected) {
  const Step next = step('}');
  if (next != Step::kItem) return next;
  skipBlanks();
  // The expected key written plainly, quotes included, is taken as it is.
  const std::size_t end = position_ + expected.size() + 1;
  if (!expected.empty() && end < text_.size() && text_[position_] == '"' && text_[end] == '"' &&
      text_.compare(position_ + 1, expected.size(), expected) == 0) {
    key = expected;
    position_ = end + 1;
  } else if (!string(key, keyScratch_)) {
    return Step::kFailed;
  }
  skipBlanks();
  if (position_ >= text_.size() || text_[position_] != ':') {
    fail();
    return Step::kFailed;
  }
  ++position_;
  return Step::kItem;
}

bool Reader::Skip() {
  const int base = depth_;
  // Whether each open container is an object. Left unset: a level is
  // written when it opens, before it is read.
  std::array<bool, kMaxDepth + 1> isObject;
  std::string_view ignored;
  for (;;) {
    switch (Peek()) {
      case Kind::kNull:
        if (!Null()) return false;
        break;
      case Kind::kBool: {
        bool value = false;
        if (!Bool(value)) return false;
        break;
      }
      case Kind::kNumber: {
        Number number;
        if (!ReadNumber(number)) return false;
        break;
      }
      case Kind::kString:
        if (!String(ignored)) return false;
        break;
      case Kind::kArray:
        if (!BeginArray()) return false;
        isObject[depth_] = false;
        break;
      case Kind::kObject:
        if (!BeginObject()) return false;
        isObject[depth_] = true;
        break;
      case Kind::kInvalid:
        return fail();
    }
    // Close the containers that are complete, up to the next value to read.
    for (;;) {
      if (depth_ == base) return true;
      const Step next = isObject[depth_] ? NextKey(ignored) : NextElement();
      if (next == Step::kFailed) return false;
      if (next == Step::kItem) break;
    }
  }
}

bool Reader::AtEnd() {
  if (failed_) return false;
  skipBlanks();
  return position_ == text_.size();
}

}  // namespace sdk::common::json
