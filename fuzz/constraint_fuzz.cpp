// Reads any bytes as a constraint string of the service's default values.
// It either parses, and its prompt text can be made, or it ends in one of
// the three defined aborts; any other exception, crash or hang is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "as/plugin/commands/create/constraint.h"
#include "sdk/common/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace commands = as::plugin::commands::create;
  try {
    const commands::Constraint constraint = commands::getConstraint(text);
    (void)commands::getConstraintPrompt(constraint);
  } catch (const sdk::common::Abort& abort) {
    static const std::string_view kTexts[] = {
        "Invalid value constraints from server side.",
        "Invalid lower threshold value from server side.",
        "Invalid upper threshold value from server side.",
    };
    bool known = false;
    for (std::string_view known_text : kTexts) known = known || abort.Text() == known_text;
    if (!known) {
      std::fprintf(stderr, "unexpected abort text: %s\n", abort.Text().c_str());
      std::abort();
    }
  }
  (void)commands::parseDecimal(text);
  return 0;
}
