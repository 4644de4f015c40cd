/*
 * Streams JSON into out_: values, keys and opening brackets first ask beforeValue for their
 * separator, then append it with their own text. The stack levels_ counts the members of each open
 * container, which decides commas and line breaks, while afterKey_ keeps a value on its key's
 * line. Callers must pair each Begin with its End and call Key before every object member's value.
 * With a sink, out_ is drained only in beforeValue, so the tail after the last call has to be
 * collected with Text or Take.
 */
#include "sdk/common/json/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

#include "sdk/common/ascii_run.h"
#include "sdk/common/json/utf8.h"
#include "sdk/common/json/value.h"

namespace sdk::common::json {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned codePoint) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(codePoint >> shift) & 0xF];
}

// Appends the pieces to `out` with one growth of the text.
template <class... Pieces>
void appendPieces(std::string& out, const Pieces&... pieces) {
  const std::size_t start = out.size();
  const std::size_t size = (std::string_view(pieces).size() + ...);
  // The length is returned as asked for: some libraries hand the callback
  // the grown capacity instead.
  out.resize_and_overwrite(start + size, [&](char* data, std::size_t) {
    char* at = data + start;
    ((at = std::copy_n(std::string_view(pieces).data(), std::string_view(pieces).size(), at)), ...);
    return start + size;
  });
}

// The escaped, quoted form of `text` between `before` and `after`. Most
// texts (keys, statuses, names) need no escape and go in one piece.
void appendQuoted(std::string& out, std::string_view before, std::string_view text,
                  std::string_view after) {
  const std::size_t run = AsciiRun<'"', '\\', '<', '>', '&'>(text);
  if (run == text.size()) {
    appendPieces(out, before, std::string_view("\""), text, std::string_view("\""), after);
    return;
  }
  out += before;
  out += '"';
  out += text.substr(0, run);
  for (std::size_t i = run; i < text.size();) {
    // Printable ASCII other than the quote, the backslash and the three
    // HTML characters is written as it is.
    const std::size_t plain = i + AsciiRun<'"', '\\', '<', '>', '&'>(text.substr(i));
    if (plain > i) {
      out.append(text.substr(i, plain - i));
      i = plain;
      if (i == text.size()) break;
    }
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (byte) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '<':
        case '>':
        case '&':
          appendUnicodeEscape(out, byte);
          break;
        default:
          if (byte < 0x20) {
            appendUnicodeEscape(out, byte);
          } else {
            out += static_cast<char>(byte);
          }
      }
      ++i;
      continue;
    }
    std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    std::string_view sequence = text.substr(i, length);
    // U+2028 and U+2029 end lines in JavaScript source; escape them too.
    if (sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9") {
      // The two sequences differ only in their last byte, which is enough to tell them apart.
      appendUnicodeEscape(out, sequence.back() == '\xA8' ? 0x2028 : 0x2029);
    } else {
      out += sequence;
    }
    i += length;
  }
  out += '"';
  out += after;
}

// The shortest text that reads back as `value`: plain notation from 1e-6 up
// to but excluding 1e21 (and for zero), otherwise d.ddde±x with no leading
// zeros in the exponent. Plain notation is built from the shortest digits, so
// 123456789012345680000 is not written with the double's exact digits.
void appendDouble(std::string& out, double value) {
  // Expects a finite value, which Writer::Double ensures. Without a precision, to_chars gives the
  // shortest digits that read back exactly, as d.ddde±xx.
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, end - buffer);
  // The sign is handled on the text, not by comparing the value, so negative zero keeps it and
  // comes out as -0.
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  char sign = text[e + 1];
  std::string_view exponentDigits = text.substr(e + 2);
  // to_chars writes at least two exponent digits: 1e-07 becomes 1e-7. One digit is kept, so 00
  // becomes 0.
  while (exponentDigits.size() > 1 && exponentDigits.front() == '0')
    exponentDigits.remove_prefix(1);

  double magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    out += mantissa;
    out += 'e';
    out += sign;
    out += exponentDigits;
    return;
  }
  std::string digits(mantissa.substr(0, 1));
  if (mantissa.size() > 2) digits += mantissa.substr(2);  // skip the point
  int exponent = 0;
  std::from_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(), exponent);
  if (sign == '-') exponent = -exponent;
  // For 0.00015 the digits are 15 and the exponent is -4, so three zeros follow the point.
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
  // 1500 arrives as 1.5e+03: digits 15, four integer digits, hence two zeros of padding. 12.5 has
  // digits 125 and two integer digits, so the point goes after 12.
  if (digits.size() <= integerDigits) {
    out += digits;
    out.append(integerDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, integerDigits);
    out += '.';
    out += digits.substr(integerDigits);
  }
}

}  // namespace

Writer::Writer(Indent indent) : Writer(indent, nullptr) {}

Writer::Writer(Indent indent, Sink sink)
    : indent_(indent), sink_(std::move(sink)), lineStarts_(indent == Indent::kNone ? "," : ",\n") {}

std::string_view Writer::lineStart(bool comma) const {
  // With two blanks at depth 2 the width is 1 + 4: the view is a line feed and four blanks,
  // starting one character earlier when the comma is wanted. The view points into lineStarts_ and
  // must be used before open resizes it.
  const std::size_t width =
      indent_ == Indent::kNone ? 0 : 1 + (indent_ == Indent::kTab ? 1 : 2) * levels_.size();
  return std::string_view(lineStarts_).substr(comma ? 0 : 1, width + (comma ? 1 : 0));
}

std::string_view Writer::beforeValue() {
  // Checked only between values, so a piece can exceed kSinkChunk by the length of the last text.
  // The sink must use the view during the call, as out_ is cleared right after.
  if (sink_ && out_.size() >= kSinkChunk) {
    sink_(out_);
    out_.clear();
  }
  if (levels_.empty()) return {};
  // Key has already counted this member and written its separator, so the value must do neither.
  if (afterKey_) {
    afterKey_ = false;
    return {};
  }
  // The count is read before it is raised: the first member sees 0 and gets no comma.
  return lineStart(levels_.back().members++ > 0);
}

void Writer::open(char bracket, bool isObject) {
  // beforeValue must run before the push, so that the container counts as a member of its parent
  // and is indented at the parent's level.
  appendPieces(out_, beforeValue(), std::string_view(&bracket, 1));
  levels_.push_back({isObject, 0});
  if (indent_ != Indent::kNone) {
    const std::size_t unit = indent_ == Indent::kTab ? 1 : 2;
    // Two characters for the comma and line feed, plus the indentation of the new depth. The
    // maximum keeps the string from shrinking when a shallower container opens later.
    lineStarts_.resize(std::max(lineStarts_.size(), 2 + unit * levels_.size()),
                       indent_ == Indent::kTab ? '\t' : ' ');
  }
}

void Writer::close(char bracket) {
  // Read before the pop discards it. The line start is taken after the pop, which puts the closing
  // bracket at the indentation of the line that opened it.
  bool hadMembers = levels_.back().members > 0;
  levels_.pop_back();
  appendPieces(out_, hadMembers ? lineStart(false) : std::string_view(),
               std::string_view(&bracket, 1));
}

void Writer::BeginObject() { open('{', true); }
void Writer::EndObject() { close('}'); }
void Writer::BeginArray() { open('[', false); }
void Writer::EndArray() { close(']'); }

void Writer::Key(std::string_view key) {
  appendQuoted(out_, beforeValue(), key, indent_ == Indent::kNone ? ":" : ": ");
  // Set only after beforeValue has run, since that call would clear the flag and leave out the
  // key's own separator.
  afterKey_ = true;
}

void Writer::String(std::string_view text) { appendQuoted(out_, beforeValue(), text, {}); }

void Writer::Integer(std::int64_t value) {
  // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run out
  // of room.
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  appendPieces(out_, beforeValue(), std::string_view(buffer, end));
}

void Writer::Unsigned(std::uint64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  appendPieces(out_, beforeValue(), std::string_view(buffer, end));
}

void Writer::Double(double value) {
  // JSON has no NaN or infinity; such a value (never read from text) is
  // written as null.
  if (!std::isfinite(value)) {
    // Null asks for the separator itself, so this comes before the beforeValue call below;
    // otherwise the member would be counted twice.
    Null();
    return;
  }
  out_ += beforeValue();
  appendDouble(out_, value);
}

void Writer::Bool(bool value) {
  appendPieces(out_, beforeValue(), std::string_view(value ? "true" : "false"));
}

void Writer::Null() { appendPieces(out_, beforeValue(), std::string_view("null")); }

void Writer::Write(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      Null();
      break;
    case Value::Kind::kBool:
      Bool(value.AsBool());
      break;
    case Value::Kind::kInteger:
      Integer(value.AsInteger());
      break;
    case Value::Kind::kUnsigned:
      Unsigned(value.AsUnsigned());
      break;
    case Value::Kind::kDouble:
      Double(value.AsDouble());
      break;
    case Value::Kind::kString:
      String(value.AsString());
      break;
    case Value::Kind::kArray:
      BeginArray();
      // Recurses once per nesting level, so the depth of the tree bounds the stack used.
      for (const Value& element : value.AsArray()) Write(element);
      EndArray();
      break;
    case Value::Kind::kObject:
      BeginObject();
      for (const auto& [key, member] : value.AsObject()) {
        Key(key);
        Write(member);
      }
      EndObject();
      break;
  }
}

std::string Quote(std::string_view text) {
  std::string out;
  appendQuoted(out, {}, text, {});
  return out;
}

std::string Write(const Value& value, Indent indent) {
  Writer writer(indent);
  writer.Write(value);
  return writer.Take();
}

}  // namespace sdk::common::json
