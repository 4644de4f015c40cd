#include "sdk/plugin/start.h"

#include <utility>

#include "sdk/common/error.h"
#include "sdk/i18n/i18n.h"
#include "sdk/i18n/translator.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/configuration/config_helpers.h"
#include "sdk/tarvenn/configuration/core_config.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/version.h"

namespace sdk::plugin {

int Start(Plugin& plugin, int argc, const char* const argv[]) {
  std::vector<std::string> args;
  for (int index = 1; index < argc; ++index) args.emplace_back(argv[index]);
  return StartWithArgs(plugin, args);
}

int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args) {
  const bool metadataRequest = args.size() == 1 && args.front() == "SendMetadata";
  // Both paths need the metadata: the run path takes the plug-in's name.
  PluginMetadata metadata = plugin.GetMetadata();
  if (metadataRequest) {
    metadata.SDKVersion = {tarvenn::kSDKVersion.Major, tarvenn::kSDKVersion.Minor,
                           tarvenn::kSDKVersion.Build};
    tarvenn::terminal::StdoutWriter().Write(EncodeMetadata(metadata));
    return 0;
  }

  std::unique_ptr<PluginContext> context = InitPluginContext(metadata.Name);
  tarvenn::terminal::ApplyHostColorSetting(context->ColorEnabled());
  i18n::SetT(i18n::Tfunc({context->Locale()}));
  return plugin.Run(*context, args);
}

std::unique_ptr<PluginContext> InitPluginContext(std::string_view pluginName) {
  auto repository = tarvenn::configuration::NewCoreConfig([](const common::Error& error) {
    throw common::Abort("configuration error: " + error.Message());
  });
  return createPluginContext(tarvenn::configuration::PluginDir(pluginName), std::move(repository));
}

}  // namespace sdk::plugin
