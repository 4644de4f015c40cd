#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "sdk/common/error.h"

namespace sdk::tarvenn::terminal {

// One argument of a printf-style format: an integer, a floating-point
// number, a yes/no value or a text (an Error stands for its message). Texts
// are viewed, not copied: an argument lives only as long as the call.
class FormatArg {
 public:
  FormatArg(bool value) : value_(value) {}
  template <std::signed_integral T>
  FormatArg(T value) : value_(static_cast<std::int64_t>(value)) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) FormatArg(T value) : value_(static_cast<std::uint64_t>(value)) {}
  template <std::floating_point T>
  FormatArg(T value) : value_(static_cast<double>(value)) {}
  FormatArg(const char* value) : value_(std::string_view(value)) {}
  FormatArg(std::string_view value) : value_(value) {}
  FormatArg(const std::string& value) : value_(std::string_view(value)) {}
  FormatArg(const sdk::common::Error& error) : value_(std::string_view(error.Message())) {}

  using Value = std::variant<std::int64_t, std::uint64_t, double, bool, std::string_view>;
  const Value& Get() const { return value_; }
  bool IsText() const { return std::holds_alternative<std::string_view>(value_); }

 private:
  Value value_;
};

// Formats like printf: flags "-+ #0", width, precision and the verbs v
// (natural form), s, d, x, X, o, c, f, F, e, E, g, G, t (yes/no)
// and %%. Mismatches are written into the text instead of failing: "%!d(MISSING)"
// for a missing argument, "%!s(int=3)" for a wrong verb, "%!(NOVERB)" for a
// lone percent sign at the end and "%!(EXTRA int=3)" for unused arguments.
std::string Sprintf(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};
  return Sprintf(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// The natural form of one argument, as the verb v writes it.
std::string ValueText(const FormatArg& arg);

}  // namespace sdk::tarvenn::terminal
