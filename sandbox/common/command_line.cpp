/*
 * Matches arguments against a table of options that callers register first and Parse then walks
 * from left to right. Registration keeps pointers and callbacks, so the fields they write to must
 * still exist when Parse runs. Parse returns nothing on success and a message at the first
 * problem, by which time earlier arguments may already have changed their fields.
 */
#include "sandbox/common/command_line.h"

#include <charconv>

#include "sandbox/common/visible_text.h"

namespace sandbox {

std::optional<int64_t> ParseInteger(std::string_view text, int64_t minimum, int64_t maximum) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars skips no spaces and takes no plus sign, and comparing stop with end refuses
  // trailing text: "12x" yields 12 but stops at the x. A number too big for int64_t sets error.
  if (text.empty() || error != std::errc() || stop != end || value < minimum || value > maximum) {
    return std::nullopt;
  }
  return value;
}

void CommandLine::add(std::initializer_list<std::string_view> names, Option option) {
  for (std::string_view name : names) option.names.emplace_back(name);
  options_.push_back(std::move(option));
}

void CommandLine::Switch(std::initializer_list<std::string_view> names, bool* field) {
  add(names, {{}, Kind::kSwitch, field, {}, {}});
}

void CommandLine::Valued(std::initializer_list<std::string_view> names, Reader read) {
  add(names, {{}, Kind::kValued, nullptr, {}, std::move(read)});
}

void CommandLine::Text(std::initializer_list<std::string_view> names, std::string* field) {
  Valued(names, [field](const std::string& value) -> std::optional<std::string> {
    *field = value;
    return std::nullopt;
  });
}

void CommandLine::Integer(std::initializer_list<std::string_view> names, int64_t* field,
                          int64_t minimum, int64_t maximum) {
  Valued(names, [field, minimum, maximum](const std::string& value) -> std::optional<std::string> {
    std::optional<int64_t> parsed = ParseInteger(value, minimum, maximum);
    if (!parsed) {
      return "must be an integer from " + std::to_string(minimum) + " to " +
             std::to_string(maximum);
    }
    *field = *parsed;
    return std::nullopt;
  });
}

void CommandLine::OptionalValue(std::initializer_list<std::string_view> names, bool* given,
                                std::function<bool(const std::string&)> isValue, Reader read) {
  add(names, {{}, Kind::kOptional, given, std::move(isValue), std::move(read)});
}

void CommandLine::Positional(Reader read) { positional_ = std::move(read); }

const CommandLine::Option* CommandLine::find(const std::string& name) const {
  // Options are searched in the order they were added, so a name registered twice reaches the
  // first one.
  for (const Option& option : options_) {
    for (const std::string& candidate : option.names) {
      if (candidate == name) return &option;
    }
  }
  return nullptr;
}

std::optional<std::string> CommandLine::Parse(const std::vector<std::string>& arguments) const {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string unknown = "unknown argument: " + Visible(argument);
    // An empty argument or a lone "-" counts as positional, while "-5" is looked up as an option
    // name.
    if (argument.size() < 2 || argument[0] != '-') {
      if (!positional_) return unknown;
      if (std::optional<std::string> problem = positional_(argument)) return problem;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> inlineValue;
    // Only names with two dashes split, at the first equals sign: "--a=b=c" gives "--a" and "b=c".
    // "--a=" gives an empty value, which still counts as present.
    if (const std::size_t equals = name.find('=');
        name.starts_with("--") && equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    const Option* option = find(name);
    if (option == nullptr) return unknown;
    std::optional<std::string> value = inlineValue;
    switch (option->kind) {
      case Kind::kSwitch:
        if (inlineValue) return unknown;
        *option->given = true;
        continue;
      case Kind::kOptional:
        *option->given = true;
        // The next argument is consumed only if isValue accepts it; otherwise the loop handles it
        // on its own turn and read is not called.
        if (!value && i + 1 < arguments.size() && option->isValue(arguments[i + 1])) {
          value = arguments[++i];
        }
        if (!value) continue;
        break;
      case Kind::kValued:
        if (!value) {
          if (i + 1 == arguments.size()) return name + " needs a value";
          // Whatever follows is taken, even with a leading dash, so a negative number can be a
          // value. Advancing i keeps it from being parsed again.
          value = arguments[++i];
        }
        break;
    }
    if (std::optional<std::string> problem = option->read(*value)) {
      return name + " " + *problem + ": " + Visible(*value);
    }
  }
  return std::nullopt;
}

}  // namespace sandbox
