#pragma once

// A console for the policy-create tests: piped answers in, the transcript
// out (answers are echoed after each question, as with piped input), English
// texts and no colours.

#include <string>

#include "as/plugin/i18n/i18n.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace create_test {

inline void useEnglishWithoutColours() {
  as::plugin::i18n::InitT([] { return std::string("en_US"); });
  sdk::i18n::ResetT();
  sdk::tarvenn::terminal::SetColorEnabled(false);
}

struct Console {
  explicit Console(std::string answers) : in(std::move(answers)) {}
  sdk::tarvenn::terminal::StringInput in;
  sdk::tarvenn::terminal::StringOutput out;
  sdk::tarvenn::terminal::StringOutput err;
  sdk::tarvenn::terminal::UI ui{in, out, err};

  const std::string& Transcript() const { return out.Text(); }
};

}  // namespace create_test
