#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/plugin/cf_context.h"
#include "sdk/plugin/plugin_config.h"
#include "sdk/tarvenn/configuration/core_config.h"
#include "sdk/tarvenn/models/models.h"

namespace sdk::plugin {

// Everything a command may ask about the user's login state. Nothing is
// cached here: each answer comes from the host files (each read once, on
// first use) or from the environment at the moment of the call, so a token
// refresh is visible at once. Configuration read or write failures reach the
// repository's OnError.
class PluginContext {
 public:
  virtual ~PluginContext() = default;

  // The core file's APIEndpoint when its SDKVersion is 0.1.1 or later;
  // otherwise (older or empty) the CF file's Target.
  virtual std::string APIEndpoint() const = 0;
  virtual CFContext& CF() = 0;
  virtual std::string MEROEnvID() const = 0;
  virtual std::string CLIName() const = 0;  // ORVANECLOUD_CLI / TARVENN_CLI
  virtual std::string CloudName() const = 0;
  virtual std::string CloudType() const = 0;
  // ORVANECLOUD_COLOR / TARVENN_COLOR when set, else the core file's value.
  virtual std::string ColorEnabled() const = 0;
  virtual std::string CommandNamespace() const = 0;  // ORVANECLOUD_PLUGIN_NAMESPACE / ...
  virtual std::string ConsoleEndpoint() const = 0;
  virtual tarvenn::models::Account CurrentAccount() const = 0;
  virtual tarvenn::models::Region CurrentRegion() const = 0;
  virtual tarvenn::models::ResourceGroup CurrentResourceGroup() const = 0;
  virtual std::int64_t HTTPTimeout() const = 0;
  virtual bool HasAPIEndpoint() const = 0;  // APIEndpoint() is not empty
  virtual bool HasTargetedAccount() const = 0;
  virtual bool HasTargetedCF() const = 0;
  virtual bool HasTargetedMERO() const = 0;
  virtual bool HasTargetedPublicCF() const = 0;
  virtual bool HasTargetedRegion() const = 0;
  virtual bool HasTargetedResourceGroup() const = 0;
  virtual std::string IAMEndpoint() const = 0;  // the file's value; IAM_ENDPOINT is not read
  virtual std::string IAMRefreshToken() const = 0;
  virtual std::string IAMToken() const = 0;
  virtual std::string KAVAccountID() const = 0;
  // True when the core file holds an IAM token or the CF file a UAA token.
  virtual bool IsLoggedIn() const = 0;
  virtual bool IsLoggedInWithServiceID() const = 0;
  virtual bool IsSSLDisabled() const = 0;
  virtual std::string Locale() const = 0;
  virtual plugin::PluginConfig& PluginConfig() = 0;
  virtual std::string PluginDirectory() const = 0;
  // Exchanges the stored IAM refresh token for new tokens (IAM_ENDPOINT
  // overrides the file's endpoint), stores both with raw writes and returns
  // the new authorization text. On failure nothing is stored.
  virtual common::Result<std::string> RefreshIAMToken() = 0;
  // ORVANECLOUD_TRACE / TARVENN_TRACE when set, else the core file's value
  // (the file is read either way).
  virtual std::string Trace() const = 0;
  virtual std::string UserEmail() const = 0;
  virtual bool VersionCheckEnabled() const = 0;  // not CheckCLIVersionDisabled
};

// -1, 0 or 1 as `left` is an older, the same or a newer version than
// `right`. Versions are compared piece by piece at the dots; a missing piece
// or one that is not a decimal integer counts as 0, so "0.1.1" equals
// "0.1.1.0" and "" equals "0.0".
int compareVersion(std::string_view left, std::string_view right);

// The context over `repository`, with the plug-in store kept in
// `pluginDirectory`/config.json. Nothing is read yet.
std::unique_ptr<PluginContext> createPluginContext(
    std::string pluginDirectory, std::unique_ptr<tarvenn::configuration::ReadWriter> repository);

// The context over the host files of the configuration directory
// `configDir` (<configDir>/config.json and <configDir>/.cf/config.json) for
// the plug-in `pluginName` (<configDir>/plugins/<pluginName>), whatever the
// environment says. For tests and tools; the plug-in run takes the paths
// from the environment.
std::unique_ptr<PluginContext> NewPluginContextForConfigDir(
    std::string_view configDir, std::string_view pluginName,
    tarvenn::configuration::OnError onError);

}  // namespace sdk::plugin
