/*
 * Answers a plug-in's questions about login state and settings, mostly by passing each call to one
 * configuration repository that the context owns. A few answers are worked out here: the API
 * endpoint depends on a version comparison, colour and trace let the environment win over the
 * file, and the version check setting is inverted. The CF view and the token refresh work on that
 * same repository, whereas the plug-in's own store uses a separate file in the plug-in directory.
 * Both factory functions end in the same constructor.
 */
#include "sdk/plugin/plugin_context.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/plugin/token_refresh.h"
#include "sdk/tarvenn/configuration/persistor.h"
#include "sdk/tarvenn/env.h"

namespace sdk::plugin {
namespace {

using common::file_helpers::JoinPath;
namespace configuration = tarvenn::configuration;
namespace models = tarvenn::models;

// The pieces are views into `text`, so its storage must outlive them. There is one piece more than
// there are dots: empty text gives one empty piece, and "1." gives "1" and "".
std::vector<std::string_view> splitAtDots(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = text.find('.', start);
    pieces.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return pieces;
    start = dot + 1;
  }
}

// The piece as a decimal integer with an optional sign; 0 when it is not one.
std::int64_t pieceValue(std::string_view piece) {
  // std::from_chars takes a minus sign but no plus, so one leading plus is dropped first; "+3"
  // then gives 3.
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.starts_with('+')) return 0;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The whole piece must be consumed, so "1-beta" is 0, not 1, and a number too large for 64 bits
  // is 0 as well. "0.1.1-beta" therefore ranks below "0.1.1".
  if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return 0;
  return value;
}

// An empty environment value falls back to the configuration, so a variable cannot blank out a
// stored setting.
std::string envOrConfig(const tarvenn::Env& setting, std::string configValue) {
  std::string value = setting.Get();
  return value.empty() ? configValue : value;
}

// The context over the host files. Its CF side forwards to the
// repository's CF record.
class hostFilesContext final : public PluginContext {
 public:
  hostFilesContext(std::string pluginDirectory,
                   std::unique_ptr<configuration::ReadWriter> repository);

  std::string APIEndpoint() const override;
  CFContext& CF() override { return *cfContext_; }
  std::string MEROEnvID() const override;
  std::string CLIName() const override;
  std::string CloudName() const override;
  std::string CloudType() const override;
  std::string ColorEnabled() const override;
  std::string CommandNamespace() const override;
  std::string ConsoleEndpoint() const override;
  models::Account CurrentAccount() const override;
  models::Region CurrentRegion() const override;
  models::ResourceGroup CurrentResourceGroup() const override;
  std::int64_t HTTPTimeout() const override;
  bool HasAPIEndpoint() const override;
  bool HasTargetedAccount() const override;
  bool HasTargetedCF() const override;
  bool HasTargetedMERO() const override;
  bool HasTargetedPublicCF() const override;
  bool HasTargetedRegion() const override;
  bool HasTargetedResourceGroup() const override;
  std::string IAMEndpoint() const override;
  std::string IAMRefreshToken() const override;
  std::string IAMToken() const override;
  std::string KAVAccountID() const override;
  bool IsLoggedIn() const override;
  bool IsLoggedInWithServiceID() const override;
  bool IsSSLDisabled() const override;
  std::string Locale() const override;
  plugin::PluginConfig& PluginConfig() override { return pluginConfig_; }
  std::string PluginDirectory() const override { return pluginPath_; }
  common::Result<std::string> RefreshIAMToken() override;
  std::string Trace() const override;
  std::string UserEmail() const override;
  bool VersionCheckEnabled() const override;

 private:
  // Declared first because cfContext_ is built from its CF record; as members are destroyed in
  // reverse order, cfContext_ also goes away before it.
  std::unique_ptr<configuration::ReadWriter> readWriter_;
  std::unique_ptr<CFContext> cfContext_;
  plugin::PluginConfig pluginConfig_;
  // Must stay below pluginConfig_: members are initialised in declaration order, and this one
  // moves from the directory text that the store's path is built from.
  std::string pluginPath_;
};

}  // namespace

int compareVersion(std::string_view left, std::string_view right) {
  std::vector<std::string_view> leftPieces = splitAtDots(left);
  std::vector<std::string_view> rightPieces = splitAtDots(right);
  std::size_t count = std::max(leftPieces.size(), rightPieces.size());
  // Pieces compare as numbers and the first difference decides: for "0.10" against "0.9", 0 equals
  // 0, then 10 > 9 gives 1, where a plain text comparison would say the opposite.
  for (std::size_t i = 0; i < count; ++i) {
    std::int64_t leftValue = i < leftPieces.size() ? pieceValue(leftPieces[i]) : 0;
    std::int64_t rightValue = i < rightPieces.size() ? pieceValue(rightPieces[i]) : 0;
    if (leftValue > rightValue) return 1;
    if (leftValue < rightValue) return -1;
  }
  return 0;
}

// Ownership of `repository` passes to the context. It must not be null, since the constructor
// calls it at once.
std::unique_ptr<PluginContext> createPluginContext(
    std::string pluginDirectory, std::unique_ptr<configuration::ReadWriter> repository) {
  return std::make_unique<hostFilesContext>(std::move(pluginDirectory), std::move(repository));
}

std::unique_ptr<PluginContext> NewPluginContextForConfigDir(std::string_view configDir,
                                                            std::string_view pluginName,
                                                            configuration::OnError onError) {
  // The .cf path goes first and the core path second; both have the same type, so swapping them
  // would still compile.
  std::unique_ptr<configuration::ReadWriter> repository = configuration::NewCoreConfigFromPath(
      JoinPath({configDir, ".cf", "config.json"}), JoinPath({configDir, "config.json"}),
      std::move(onError));
  return createPluginContext(JoinPath({configDir, "plugins", pluginName}), std::move(repository));
}

// CFConfig() is called on readWriter_ and not on `repository`, which has already been moved from
// and is null by then.
hostFilesContext::hostFilesContext(std::string pluginDirectory,
                                   std::unique_ptr<configuration::ReadWriter> repository)
    : readWriter_(std::move(repository)),
      cfContext_(NewCFContext(readWriter_->CFConfig())),
      pluginConfig_(std::make_unique<configuration::DiskPersistor>(
          JoinPath({pluginDirectory, "config.json"}))),
      pluginPath_(std::move(pluginDirectory)) {}

// The stored SDKVersion picks the source on each call. "0.1.0" gives -1 at the third piece and an
// empty version gives -1 at the second, so both read the CF record; "0.1.1" gives 0 and "0.2"
// gives 1, so both read the core file.
std::string hostFilesContext::APIEndpoint() const {
  if (compareVersion(readWriter_->SDKVersion(), "0.1.1") >= 0) return readWriter_->APIEndpoint();
  return readWriter_->CFConfig().APIEndpoint();
}
std::string hostFilesContext::MEROEnvID() const { return readWriter_->MEROEnvID(); }
std::string hostFilesContext::CLIName() const { return tarvenn::EnvCLIName.Get(); }
std::string hostFilesContext::CloudName() const { return readWriter_->CloudName(); }
std::string hostFilesContext::CloudType() const { return readWriter_->CloudType(); }
std::string hostFilesContext::ColorEnabled() const {
  return envOrConfig(tarvenn::EnvColor, readWriter_->ColorEnabled());
}
std::string hostFilesContext::CommandNamespace() const { return tarvenn::EnvPluginNamespace.Get(); }
std::string hostFilesContext::ConsoleEndpoint() const { return readWriter_->ConsoleEndpoint(); }
models::Account hostFilesContext::CurrentAccount() const { return readWriter_->CurrentAccount(); }
models::Region hostFilesContext::CurrentRegion() const { return readWriter_->CurrentRegion(); }
models::ResourceGroup hostFilesContext::CurrentResourceGroup() const {
  return readWriter_->CurrentResourceGroup();
}
std::int64_t hostFilesContext::HTTPTimeout() const { return readWriter_->HTTPTimeout(); }
// Asks APIEndpoint() and not the repository, so an endpoint held only by the source that the
// version rule passes over counts as absent.
bool hostFilesContext::HasAPIEndpoint() const { return !APIEndpoint().empty(); }
bool hostFilesContext::HasTargetedAccount() const { return readWriter_->HasTargetedAccount(); }
bool hostFilesContext::HasTargetedCF() const { return readWriter_->HasTargetedCF(); }
bool hostFilesContext::HasTargetedMERO() const { return readWriter_->HasTargetedMERO(); }
bool hostFilesContext::HasTargetedPublicCF() const { return readWriter_->HasTargetedPublicCF(); }
bool hostFilesContext::HasTargetedRegion() const { return readWriter_->HasTargetedRegion(); }
bool hostFilesContext::HasTargetedResourceGroup() const {
  return readWriter_->HasTargetedResourceGroup();
}
std::string hostFilesContext::IAMEndpoint() const { return readWriter_->IAMEndpoint(); }
std::string hostFilesContext::IAMRefreshToken() const { return readWriter_->IAMRefreshToken(); }
std::string hostFilesContext::IAMToken() const { return readWriter_->IAMToken(); }
std::string hostFilesContext::KAVAccountID() const { return readWriter_->KAVAccountID(); }
bool hostFilesContext::IsLoggedIn() const { return readWriter_->IsLoggedIn(); }
bool hostFilesContext::IsLoggedInWithServiceID() const {
  return readWriter_->IsLoggedInWithServiceID();
}
bool hostFilesContext::IsSSLDisabled() const { return readWriter_->IsSSLDisabled(); }
std::string hostFilesContext::Locale() const { return readWriter_->Locale(); }
std::string hostFilesContext::Trace() const {
  return envOrConfig(tarvenn::EnvTrace, readWriter_->Trace());
}
std::string hostFilesContext::UserEmail() const { return readWriter_->UserEmail(); }
bool hostFilesContext::VersionCheckEnabled() const {
  return !readWriter_->CheckCLIVersionDisabled();
}
// The qualifier picks the free function; without it the name would find this method, which takes
// no argument. The refresh gets this context's own repository, so later IAMToken() calls go to the
// object it worked on.
common::Result<std::string> hostFilesContext::RefreshIAMToken() {
  return plugin::RefreshIAMToken(*readWriter_);
}

}  // namespace sdk::plugin
