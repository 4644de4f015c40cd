/*
 * Turns an application name from the command line into its GUID, has the repository detach the
 * policy, and reports success on the terminal; the first failing step ends the run with its error.
 */
#include "as/plugin/commands/detach_command.h"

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

Status DetachCommand::Run(const cli::CommandInvocation& invocation) {
  Result<std::string> appName = appNameArgument(invocation);
  if (!appName) return appName.error();
  Result<std::string> appGuid = findAppGuid(context_, *appName);
  if (!appGuid) return appGuid.error();
  // Used in messages only; the lookup above takes the name as given.
  const std::string shownName = shownAppName(*appName);
  // A Status holds an error when set, so this branch is the failure path and std::nullopt below
  // means success.
  if (Status error = api::NewAutoscalingRepository(context_)->Detach(*appGuid)) {
    return Error(T("Error when sending request to delete auto-scaling policy of application "
                   "'{{.AppName}}'.",
                   {{"AppName", shownName}}) +
                 "\n" + error->Message());
  }
  ui_.Ok();
  ui_.Say(T("Successfully delete auto-scaling policy of application '{{.AppName}}'.",
            {{"AppName", shownName}}));
  return std::nullopt;
}

}  // namespace as::plugin::commands
