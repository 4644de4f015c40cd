#include "as/plugin/handle_error.h"

#include "cli/command_invocation.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin {

int handleError(const sdk::common::Status& error, sdk::tarvenn::terminal::UI& ui,
                const cli::CommandInvocation& /*invocation*/) {
  if (!error) return 0;
  // Failed without arguments writes the message literally.
  ui.Failed(error->Message());
  return 1;
}

}  // namespace as::plugin
