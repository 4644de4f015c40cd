#include "sdk/plugin/start.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "sdk/common/error.h"
#include "sdk/common/file_helpers/file_lock.h"
#include "sdk/i18n/i18n.h"
#include "sdk/i18n/translator.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/configuration/config_helpers.h"
#include "sdk/tarvenn/configuration/core_config.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/limit_setting.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/visible_text.h"
#include "sdk/tarvenn/version.h"

namespace sdk::plugin {
namespace {

// The longest AS_LOCK_WAIT taken: a day.
constexpr unsigned kMaxLockWaitSeconds = 86'400;

// How long a token refresh waits for another process's to end (which holds
// the lock on the host file): AS_LOCK_WAIT seconds, a whole number up to a
// day, else 30 seconds; another value is a configuration error. After two
// seconds it says on the error stream what it waits for.
common::file_helpers::LockWait refreshLockWait() {
  common::file_helpers::LockWait wait;
  wait.limit = std::chrono::seconds(tarvenn::terminal::CountSetting(
      "AS_LOCK_WAIT",
      static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count()),
      kMaxLockWaitSeconds));
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count();
  wait.notice = [limit](const std::string& path) {
    tarvenn::terminal::StderrWriter().Write(
        "Waiting for another process that is refreshing the login in " +
        tarvenn::terminal::VisibleText(path) + " (at most " + std::to_string(limit) +
        (limit == 1 ? " second" : " seconds") + "; AS_LOCK_WAIT sets how long)...\n");
  };
  return wait;
}

}  // namespace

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
    tarvenn::terminal::OutputStream& out = tarvenn::terminal::StdoutWriter();
    out.TakeWriteError();
    out.Write(EncodeMetadata(metadata));
    // The host reads the document from the pipe: a lost one is a failure.
    if (common::Status failed = tarvenn::terminal::CheckWritten(out)) {
      tarvenn::terminal::StderrWriter().Write(failed->Message() + "\n");
      return 1;
    }
    return 0;
  }

  std::unique_ptr<PluginContext> context = InitPluginContext(metadata.Name);
  tarvenn::terminal::ApplyHostColorSetting(context->ColorEnabled());
  i18n::SetT(i18n::Tfunc({context->Locale()}));
  return plugin.Run(*context, args);
}

std::unique_ptr<PluginContext> InitPluginContext(std::string_view pluginName) {
  auto repository = tarvenn::configuration::NewCoreConfig(
      [](const common::Error& error) {
        throw common::Abort("configuration error: " + error.Message());
      },
      refreshLockWait());
  return createPluginContext(tarvenn::configuration::PluginDir(pluginName), std::move(repository));
}

}  // namespace sdk::plugin
