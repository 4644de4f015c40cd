#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/tarvenn/terminal/format.h"

namespace sdk::tarvenn::terminal {

class InputStream;
class OutputStream;

// How an answer is read and checked. All off by default.
struct PromptOptions {
  bool Required = false;     // an empty answer is an error instead of keeping the value
  bool HideInput = false;    // no echo when the input is a terminal
  bool HideDefault = false;  // the current value (or the yes/no hint) is not shown
  bool NoLoop = false;       // a bad answer is returned instead of explained and asked again
  // Checks a non-empty answer before conversion; an error counts as a bad answer.
  std::function<sdk::common::Status(const std::string&)> ValidateFunc;
};

// The errors a bad answer gives with NoLoop; compare by Message().
const sdk::common::Error& ErrEmptyInput();  // "input is empty"
const sdk::common::Error& ErrNotNumber();   // "input is not a number"
const sdk::common::Error& ErrNotFloat();    // "input is not a floating point number"
const sdk::common::Error& ErrNotYesNo();    // "input must be 'y', 'n', 'yes' or 'no'"
const sdk::common::Error& ErrOutOfRange();  // "input is out of range"

namespace detail {

enum class DestinationKind { kBool, kSigned, kUnsigned, kFloat, kText, kUnsupported };

// A caller's variable, seen through its kind: what it holds now and how to
// store a converted answer into it.
struct Destination {
  DestinationKind kind = DestinationKind::kUnsupported;
  std::string typeName;
  std::string problem;  // why an unsupported destination cannot be used
  std::string current;  // the current value in its natural printed form
  bool currentYes = false;
  std::function<void(bool)> storeBool;
  std::function<void(std::int64_t)> storeSigned;
  std::function<void(std::uint64_t)> storeUnsigned;
  std::function<void(double)> storeFloat;
  std::function<void(const std::string&)> storeText;
};

template <class T>
std::string kindName() {
  if constexpr (std::same_as<T, bool>) {
    return "bool";
  } else if constexpr (std::signed_integral<T>) {
    return "int" + std::to_string(sizeof(T) * 8);
  } else if constexpr (std::unsigned_integral<T>) {
    return "uint" + std::to_string(sizeof(T) * 8);
  } else if constexpr (std::floating_point<T>) {
    return "float" + std::to_string(sizeof(T) * 8);
  } else {
    return "string";
  }
}

template <class T>
concept Answerable = std::same_as<T, bool> || std::integral<T> || std::same_as<T, float> ||
    std::same_as<T, double> || std::same_as<T, std::string>;

// `write` receives each new value converted to T; `value` is the current one.
template <Answerable T, class Write>
Destination bind(const T& value, Write write) {
  Destination destination;
  destination.typeName = kindName<T>();
  if constexpr (std::same_as<T, bool>) {
    destination.kind = DestinationKind::kBool;
    destination.currentYes = value;
    destination.current = value ? "true" : "false";
    destination.storeBool = write;
  } else if constexpr (std::same_as<T, std::string>) {
    destination.kind = DestinationKind::kText;
    destination.current = value;
    destination.storeText = write;
  } else {
    destination.current = ValueText(FormatArg(value));
    // Conversion to a narrower integer keeps the low-order bits.
    auto store = [write](auto converted) { write(static_cast<T>(converted)); };
    if constexpr (std::signed_integral<T>) {
      destination.kind = DestinationKind::kSigned;
      destination.storeSigned = store;
    } else if constexpr (std::unsigned_integral<T>) {
      destination.kind = DestinationKind::kUnsigned;
      destination.storeUnsigned = store;
    } else {
      destination.kind = DestinationKind::kFloat;
      destination.storeFloat = store;
    }
  }
  return destination;
}

Destination bindHolder(std::any& holder);

}  // namespace detail

// A question with its answer rules. Without choices it reads one free answer
// (single-answer flow); with choices it shows them numbered from 1 and reads
// a number. Resolve asks, converts the answer into the destination's type
// and stores it. A Prompt keeps nothing between calls and can be resolved
// again.
class Prompt {
 public:
  Prompt(std::string message, std::vector<std::string> choices, PromptOptions options,
         InputStream& reader, OutputStream& writer);

  // Destinations: bool (y, yes, n, no in any case), integers of any width
  // and signedness (64-bit parse, low-order bits kept), float and double,
  // std::string (choices need this one), or a std::any holding one of those
  // (the answer replaces the held value, same type).
  template <detail::Answerable T>
  sdk::common::Status Resolve(T& destination) {
    return resolve(
        detail::bind(destination, [&destination](const T& value) { destination = value; }));
  }
  sdk::common::Status Resolve(std::any& holder) { return resolve(detail::bindHolder(holder)); }

 private:
  sdk::common::Status resolve(const detail::Destination& destination);
  sdk::common::Status resolveSingle(const detail::Destination& destination);
  sdk::common::Status resolveChoices(const detail::Destination& destination);
  sdk::common::Result<std::string> read(const std::string& text);

  std::string message_;
  std::vector<std::string> choices_;
  PromptOptions options_;
  InputStream* reader_;
  OutputStream* writer_;
};

// Prompts on the process-wide standard input and output.
Prompt NewPrompt(std::string message, PromptOptions options = {});
Prompt NewChoicesPrompt(std::string message, std::vector<std::string> choices,
                        PromptOptions options = {});

}  // namespace sdk::tarvenn::terminal
