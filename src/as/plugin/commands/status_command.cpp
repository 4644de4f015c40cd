/*
 * Switches an application's auto-scaling policy on or off for both policy commands. The name
 * argument is resolved to a GUID, the repository sends the new state, and only then are the OK
 * line and the result printed. A step that fails returns its error at once, so nothing is sent
 * without a GUID and no success text follows a failure.
 */
#include "as/plugin/commands/status_command.h"

#include <string>

#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/commands/command_support.h"
#include "as/plugin/i18n/i18n.h"
#include "cli/command_invocation.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;

Status enableOrDisable(bool enable, sdk::plugin::PluginContext& context,
                       const cli::CommandInvocation& invocation, sdk::tarvenn::terminal::UI& ui) {
  Result<std::string> appName = appNameArgument(invocation);
  if (!appName) return appName.error();
  Result<std::string> appGuid = findAppGuid(context, *appName);
  if (!appGuid) return appGuid.error();
  const std::string shownName = shownAppName(*appName);
  // A Status tests true when it holds an error, so this body is the failure path; the underlying
  // message goes on its own line.
  if (Status error = api::NewAutoscalingRepository(context)->UpdatePolicyStatus(*appGuid, enable)) {
    // The operation word and the state are inserted untranslated.
    return Error(
        T("Error when sending request to {{.Operation}} auto-scaling policy of "
          "application '{{.AppName}}'.",
          {{"Operation", std::string(enable ? "enable" : "disable")}, {"AppName", shownName}}) +
        "\n" + error->Message());
  }
  ui.Ok();
  ui.Say(T("The auto-scaling policy of applicaiton '{{.AppName}}' is {{.Result}}.",
           {{"AppName", shownName}, {"Result", std::string(enable ? "ENABLED" : "DISABLED")}}));
  return std::nullopt;
}

}  // namespace as::plugin::commands
