/*
 * Turns the first command-line argument into an application's GUID, with failures returned as text
 * ready for the user. The name from appNameArgument is what findAppGuid looks up unchanged, while
 * shownAppName gives the form that goes into messages.
 */
#include "as/plugin/commands/command_support.h"

#include <optional>
#include <utility>

#include "as/plugin/api/apps_repository.h"
#include "as/plugin/i18n/i18n.h"
#include "cli/command_invocation.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands {

using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;

Result<std::string> appNameArgument(const cli::CommandInvocation& invocation) {
  if (invocation.Args().empty())
    return std::unexpected(Error(i18n::T("Please specify the app name.")));
  return invocation.Args().front();
}

std::string shownAppName(std::string_view appName) {
  // The name is the user's argument: shown, never obeyed, like a server's text.
  return sdk::tarvenn::terminal::EntityNameColor(sdk::tarvenn::terminal::VisibleText(appName));
}

Result<std::string> findAppGuid(sdk::plugin::PluginContext& context, std::string_view appName) {
  auto found = api::NewAppsRepository(context)->FindByName(std::string(appName));
  if (!found) return std::unexpected(Error(found.error().Message()));
  // Two layers: the outer result says whether the lookup worked, the inner optional whether it
  // found an application. Both must be checked before the GUID is read.
  if (!found->has_value()) {
    return std::unexpected(Error(
        i18n::T("Cannot find application '{{.AppName}}'.", {{"AppName", shownAppName(appName)}}),
        sdk::common::ErrorKind::kNotFound));
  }
  return (*found)->Metadata.Guid;
}

}  // namespace as::plugin::commands
