/*
 * Turns one call of the plugin into one run of the command-line application and returns its exit
 * status. Login and target are checked first, so without them not even help is shown.
 */
#include <string>
#include <vector>

#include "as/plugin/auto_scaling_plugin.h"
#include "as/plugin/command_rows.h"
#include "as/plugin/command_table.h"
#include "as/plugin/i18n/i18n.h"
#include "cli/app.h"
#include "sdk/plugin/cf_context.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/env.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/trace/logger.h"

namespace as::plugin {

int AutoScalingPlugin::Run(sdk::plugin::PluginContext& context,
                           const std::vector<std::string>& args) {
  using i18n::T;
  sdk::tarvenn::terminal::UI ui = sdk::tarvenn::terminal::NewStdUI();

  // A missing login or target is a failure: status 1, so that scripts see it.
  if (!context.IsLoggedIn()) {
    ui.Failed(T("Please log in before operating auto-scaling policy."));
    return 1;
  }
  if (!context.CF().HasTargetedSpace()) {
    ui.Failed(T("Please target a space first."));
    return 1;
  }

  // The environment setting wins; the context's own setting counts only when that one is empty.
  std::string traceSetting = sdk::tarvenn::EnvTrace.Get();
  if (traceSetting.empty()) traceSetting = context.Trace();
  sdk::tarvenn::trace::SetLogger(sdk::tarvenn::trace::NewLogger(traceSetting));

  const cli::App app = NewApp(ui, context);
  // App::Run drops its first element as the program name, so one is put in front; without it the
  // command name would be lost.
  std::vector<std::string> arguments{std::string(kPluginName)};
  arguments.insert(arguments.end(), args.begin(), args.end());
  return app.Run(arguments);
}

}  // namespace as::plugin
