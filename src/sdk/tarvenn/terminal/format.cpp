/*
 * Expands printf-style format strings over typed arguments. Sprintf copies literal text, parses
 * each directive into a Spec and passes it with the next argument to formatOne, which branches on
 * the type the argument holds. Most numbers go through snprintf with a C format rebuilt by
 * cFormat, while text, booleans, characters and shortest floats are built here and widened by pad.
 * A mismatch between format and arguments does not stop the expansion: it leaves a marker starting
 * with "%!" in the output.
 */
#include "sdk/tarvenn/terminal/format.h"

#include <utf8proc.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace sdk::tarvenn::terminal {
namespace {

// One parsed directive. Width and precision use -1 for "not given", because a precision of 0 has a
// meaning of its own. The default verb lets ValueText use a fresh Spec as it is.
struct Spec {
  bool minus = false;
  bool plus = false;
  bool sharp = false;
  bool space = false;
  bool zero = false;
  int width = -1;
  int precision = -1;
  char verb = 'v';
};

// The case numbers are positions in the FormatArg::Value variant, so reordering its alternatives
// would mislabel the markers.
std::string typeName(const FormatArg& arg) {
  switch (arg.Get().index()) {
    case 0:
      return "int";
    case 1:
      return "uint";
    case 2:
      return "float64";
    case 3:
      return "bool";
    default:
      return "string";
  }
}

// The shortest text that reads back as `value`, in exponent form when the
// exponent is below -4 or at least 6 ("1e+06", "123456", "0.0001").
std::string shortestFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string scientific(buffer, end);
  // The exponent picks the form: 1234567 gives "1.234567e+06", exponent 6, and stays scientific;
  // 123456 gives 5 and is converted again as fixed.
  int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
  if (exponent < -4 || exponent >= 6) return scientific;
  auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, fixed.ptr);
}

// Rebuilds a C directive from the parsed one: minus, width 8, precision 2 and verb f give
// "%-8.2f". `length` is the C length modifier, "ll" for the integers and empty for doubles.
std::string cFormat(const Spec& spec, const char* length, char verb) {
  std::string format = "%";
  if (spec.minus) format += '-';
  if (spec.plus) format += '+';
  if (spec.sharp) format += '#';
  if (spec.space) format += ' ';
  if (spec.zero) format += '0';
  if (spec.width >= 0) format += std::to_string(spec.width);
  if (spec.precision >= 0) {
    format += '.';
    format += std::to_string(spec.precision);
  }
  format += length;
  format += verb;
  return format;
}

template <class T>
std::string cPrint(const std::string& format, T value) {
  // The first call only measures; the second writes, its terminator landing on the null the string
  // already keeps past its end.
  int size = std::snprintf(nullptr, 0, format.c_str(), value);
  std::string out(static_cast<std::size_t>(size), '\0');
  std::snprintf(out.data(), out.size() + 1, format.c_str(), value);
  return out;
}

std::string pad(std::string text, const Spec& spec) {
  // Widths count code points, not bytes.
  int length = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so "é" counts 1 although it has
  // two bytes.
  for (char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (spec.width <= length) return text;
  std::string fill(static_cast<std::size_t>(spec.width - length), ' ');
  return spec.minus ? text + fill : fill + text;
}

// A string "hi" under %d gives "%!d(string=hi)". ValueText formats with v, which each argument
// type accepts, so this cannot recurse without end.
std::string badVerb(const Spec& spec, const FormatArg& arg) {
  return std::string("%!") + spec.verb + "(" + typeName(arg) + "=" + ValueText(arg) + ")";
}

std::string formatInteger(const Spec& spec, const FormatArg& arg, bool isSigned,
                          std::int64_t signedValue, std::uint64_t unsignedValue) {
  switch (spec.verb) {
    case 'v':
    case 'd':
      return isSigned
                 ? cPrint(cFormat(spec, "ll", 'd'), static_cast<long long>(signedValue))
                 : cPrint(cFormat(spec, "ll", 'u'), static_cast<unsigned long long>(unsignedValue));
    case 'x':
    case 'X':
    case 'o': {
      // C's x and o take unsigned values and would show a negative one as its two's complement, so
      // the sign is written apart: -255 becomes "-ff".
      if (isSigned && signedValue < 0) {
        Spec magnitude = spec;
        // Width is applied once, by pad, after the sign is in place; left here it would put blanks
        // between the sign and the digits.
        magnitude.width = -1;
        // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude does
        // not fit the signed type.
        std::uint64_t value = 0 - static_cast<std::uint64_t>(signedValue);
        std::string text = "-";
        text += cPrint(cFormat(magnitude, "ll", spec.verb), static_cast<unsigned long long>(value));
        return pad(std::move(text), spec);
      }
      std::uint64_t value = isSigned ? static_cast<std::uint64_t>(signedValue) : unsignedValue;
      return cPrint(cFormat(spec, "ll", spec.verb), static_cast<unsigned long long>(value));
    }
    case 'c': {
      std::int64_t codePoint = isSigned ? signedValue : static_cast<std::int64_t>(unsignedValue);
      // Unsigned values too large for int64 turn negative in the cast above and are caught here as
      // well; all invalid values become U+FFFD.
      if (codePoint < 0 || codePoint > 0x10FFFF ||
          !utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(codePoint))) {
        codePoint = 0xFFFD;
      }
      utf8proc_uint8_t bytes[4];
      utf8proc_ssize_t length =
          utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes);
      return pad(
          std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)),
          spec);
    }
    default:
      return badVerb(spec, arg);
  }
}

std::string formatOne(const Spec& spec, const FormatArg& arg) {
  const FormatArg::Value& value = arg.Get();
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    switch (spec.verb) {
      case 'v':
      case 's': {
        std::string_view shown = *text;
        if (spec.precision >= 0) {
          // Precision counts code points.
          std::size_t end = 0;
          for (int count = 0; end < shown.size(); ++end) {
            // Counts only bytes that start a code point and stops at the first one beyond the
            // precision: "éa" with precision 1 is cut at byte 2.
            if ((static_cast<unsigned char>(shown[end]) & 0xC0) != 0x80 &&
                count++ == spec.precision)
              break;
          }
          shown = shown.substr(0, end);
        }
        return pad(std::string(shown), spec);
      }
      default:
        return badVerb(spec, arg);
    }
  }
  if (const auto* number = std::get_if<std::int64_t>(&value))
    return formatInteger(spec, arg, true, *number, 0);
  if (const auto* number = std::get_if<std::uint64_t>(&value))
    return formatInteger(spec, arg, false, 0, *number);
  if (const auto* flag = std::get_if<bool>(&value)) {
    if (spec.verb != 'v' && spec.verb != 't') return badVerb(spec, arg);
    return pad(*flag ? "true" : "false", spec);
  }
  // The other alternatives have returned by now, so the variant holds a double.
  double number = std::get<double>(value);
  switch (spec.verb) {
    case 'v':
      if (spec.precision < 0) {
        std::string text = shortestFloat(number);
        // Positive infinity already starts with a plus and must not get a second one.
        if (spec.plus && text[0] != '-' && text[0] != '+') text = "+" + text;
        return pad(text, spec);
      }
      return cPrint(cFormat(spec, "", 'g'), number);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      return cPrint(cFormat(spec, "", spec.verb), number);
    default:
      return badVerb(spec, arg);
  }
}

int readNumber(std::string_view format, std::size_t& position) {
  int number = 0;
  while (position < format.size() && format[position] >= '0' && format[position] <= '9') {
    // Growth stops once the number reaches 1000000, which keeps it from overflowing; later digits
    // are consumed but ignored, so 12345678 reads as 1234567.
    if (number < 1000000) number = number * 10 + (format[position] - '0');
    ++position;
  }
  return number;
}

}  // namespace

std::string ValueText(const FormatArg& arg) {
  Spec spec;
  return formatOne(spec, arg);
}

std::string Sprintf(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  std::size_t next = 0;
  std::size_t position = 0;
  while (position < format.size()) {
    std::size_t percent = format.find('%', position);
    if (percent == std::string_view::npos) {
      out.append(format.substr(position));
      break;
    }
    out.append(format.substr(position, percent - position));
    position = percent + 1;
    Spec spec;
    for (bool flags = true; flags && position < format.size();) {
      switch (format[position]) {
        case '-':
          spec.minus = true;
          break;
        case '+':
          spec.plus = true;
          break;
        case '#':
          spec.sharp = true;
          break;
        case ' ':
          spec.space = true;
          break;
        case '0':
          spec.zero = true;
          break;
        default:
          flags = false;
          // Continues the for loop without advancing, leaving this character for the width,
          // precision or verb.
          continue;
      }
      ++position;
    }
    // A leading 0 was already taken as a flag, so a width starts with 1 to 9.
    if (position < format.size() && format[position] >= '1' && format[position] <= '9') {
      spec.width = readNumber(format, position);
    }
    if (position < format.size() && format[position] == '.') {
      ++position;
      // A point without digits reads as precision 0, so "%.s" prints no text.
      spec.precision = readNumber(format, position);
    }
    if (position >= format.size()) {
      out += "%!(NOVERB)";
      break;
    }
    spec.verb = format[position++];
    // A literal percent sign consumes no argument, and flags or width before it are dropped.
    if (spec.verb == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) {
      out += std::string("%!") + spec.verb + "(MISSING)";
      continue;
    }
    out += formatOne(spec, args[next++]);
  }
  // Leftover arguments are listed with their types: "%d" with 1 and "a" gives "1%!(EXTRA
  // string=a)".
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (std::size_t i = next; i < args.size(); ++i) {
      if (i > next) out += ", ";
      out += typeName(args[i]) + "=" + ValueText(args[i]);
    }
    out += ")";
  }
  return out;
}

}  // namespace sdk::tarvenn::terminal
