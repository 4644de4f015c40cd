#pragma once

#include "sdk/common/error.h"

namespace cli {
class CommandInvocation;
}
namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin {

// Turns a command's result into the exit status: 0 without an error;
// otherwise a "FAILED" block on the error stream with the error's text
// printed unchanged (never used as a format), and 1.
int handleError(const sdk::common::Status& error, sdk::tarvenn::terminal::UI& ui,
                const cli::CommandInvocation& invocation);

}  // namespace as::plugin
