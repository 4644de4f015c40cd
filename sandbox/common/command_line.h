#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// A whole decimal integer within [minimum, maximum]: an optional minus sign
// and digits, nothing else (no blanks, no plus sign, no fraction); none for
// anything else, an overflow included. The one integer reader of the
// sandbox's command lines, environment and query values.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t minimum = INT64_MIN,
                                    int64_t maximum = INT64_MAX);

// The options of one command line. An option has one or more names
// ("--verbose", "-v"). A switch takes no value; a valued option takes the
// next argument, or the text after "=" in "--name=value"; an option with an
// optional value takes the next argument only when that argument is one of
// its values. Options and positional arguments may come in any order.
class CommandLine {
 public:
  // Takes an option's value. Returns the reason it is refused, a phrase
  // that follows the option's name ("must be an integer from 0 to 65535").
  using Reader = std::function<std::optional<std::string>(const std::string& value)>;

  void Switch(std::initializer_list<std::string_view> names, bool* field);
  void Valued(std::initializer_list<std::string_view> names, Reader read);
  void Text(std::initializer_list<std::string_view> names, std::string* field);
  // Refused outside [minimum, maximum] with "must be an integer from ... to ...".
  void Integer(std::initializer_list<std::string_view> names, int64_t* field, int64_t minimum,
               int64_t maximum);
  // Given alone, `given` is set; with a value (inline, or the next argument
  // when `isValue` accepts it), `read` takes it as well.
  void OptionalValue(std::initializer_list<std::string_view> names, bool* given,
                     std::function<bool(const std::string&)> isValue, Reader read);
  // Takes each positional argument (one that does not start with "-", or
  // "-" alone). Returns the whole error line when it refuses one. Without a
  // reader every positional argument is an unknown argument.
  void Positional(Reader read);

  // Reads `arguments` (without the program's name). The error is one line
  // that names the argument at fault: "unknown argument: --bind",
  // "--port needs a value", "--port must be an integer from 0 to 65535: x".
  // Arguments are shown without control characters.
  std::optional<std::string> Parse(const std::vector<std::string>& arguments) const;

 private:
  enum class Kind { kSwitch, kValued, kOptional };
  struct Option {
    std::vector<std::string> names;
    Kind kind = Kind::kSwitch;
    bool* given = nullptr;
    std::function<bool(const std::string&)> isValue;
    Reader read;
  };
  void add(std::initializer_list<std::string_view> names, Option option);
  const Option* find(const std::string& name) const;

  std::vector<Option> options_;
  Reader positional_;
};

}  // namespace sandbox
