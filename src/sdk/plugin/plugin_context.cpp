#include "sdk/plugin/plugin_context.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/tarvenn/configuration/persistor.h"
#include "sdk/tarvenn/env.h"

namespace sdk::plugin {
namespace {

using common::file_helpers::JoinPath;
namespace configuration = tarvenn::configuration;
namespace models = tarvenn::models;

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
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.starts_with('+')) return 0;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return 0;
  return value;
}

std::string envOrConfig(const tarvenn::Env& setting, std::string configValue) {
  std::string value = setting.Get();
  return value.empty() ? configValue : value;
}

}  // namespace

int compareVersion(std::string_view left, std::string_view right) {
  std::vector<std::string_view> leftPieces = splitAtDots(left);
  std::vector<std::string_view> rightPieces = splitAtDots(right);
  std::size_t count = std::max(leftPieces.size(), rightPieces.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::int64_t leftValue = i < leftPieces.size() ? pieceValue(leftPieces[i]) : 0;
    std::int64_t rightValue = i < rightPieces.size() ? pieceValue(rightPieces[i]) : 0;
    if (leftValue > rightValue) return 1;
    if (leftValue < rightValue) return -1;
  }
  return 0;
}

std::unique_ptr<PluginContext> createPluginContext(
    std::string pluginDirectory, std::unique_ptr<configuration::ReadWriter> repository) {
  return std::make_unique<pluginContext>(std::move(pluginDirectory), std::move(repository));
}

std::unique_ptr<PluginContext> NewPluginContextForConfigDir(std::string_view configDir,
                                                            std::string_view pluginName,
                                                            configuration::OnError onError) {
  std::unique_ptr<configuration::ReadWriter> repository = configuration::NewCoreConfigFromPath(
      JoinPath({configDir, ".cf", "config.json"}), JoinPath({configDir, "config.json"}),
      std::move(onError));
  return createPluginContext(JoinPath({configDir, "plugins", pluginName}), std::move(repository));
}

pluginContext::pluginContext(std::string pluginDirectory,
                             std::unique_ptr<configuration::ReadWriter> repository)
    : readWriter_(std::move(repository)),
      cfConfig_(readWriter_->CFConfig()),
      pluginConfig_(std::make_unique<configuration::DiskPersistor>(
          JoinPath({pluginDirectory, "config.json"}))),
      pluginPath_(std::move(pluginDirectory)) {}

// Defined first so that this file carries the class's virtual table.
pluginContext::~pluginContext() = default;

std::string pluginContext::APIEndpoint() const {
  if (compareVersion(readWriter_->SDKVersion(), "0.1.1") >= 0) return readWriter_->APIEndpoint();
  return readWriter_->CFConfig().APIEndpoint();
}
std::string pluginContext::MEROEnvID() const { return readWriter_->MEROEnvID(); }
std::string pluginContext::CLIName() const { return tarvenn::EnvCLIName.Get(); }
std::string pluginContext::CloudName() const { return readWriter_->CloudName(); }
std::string pluginContext::CloudType() const { return readWriter_->CloudType(); }
std::string pluginContext::ColorEnabled() const {
  return envOrConfig(tarvenn::EnvColor, readWriter_->ColorEnabled());
}
std::string pluginContext::CommandNamespace() const { return tarvenn::EnvPluginNamespace.Get(); }
std::string pluginContext::ConsoleEndpoint() const { return readWriter_->ConsoleEndpoint(); }
models::Account pluginContext::CurrentAccount() const { return readWriter_->CurrentAccount(); }
models::Region pluginContext::CurrentRegion() const { return readWriter_->CurrentRegion(); }
models::ResourceGroup pluginContext::CurrentResourceGroup() const {
  return readWriter_->CurrentResourceGroup();
}
std::int64_t pluginContext::HTTPTimeout() const { return readWriter_->HTTPTimeout(); }
bool pluginContext::HasAPIEndpoint() const { return !APIEndpoint().empty(); }
bool pluginContext::HasTargetedAccount() const { return readWriter_->HasTargetedAccount(); }
bool pluginContext::HasTargetedCF() const { return readWriter_->HasTargetedCF(); }
bool pluginContext::HasTargetedMERO() const { return readWriter_->HasTargetedMERO(); }
bool pluginContext::HasTargetedPublicCF() const { return readWriter_->HasTargetedPublicCF(); }
bool pluginContext::HasTargetedRegion() const { return readWriter_->HasTargetedRegion(); }
bool pluginContext::HasTargetedResourceGroup() const {
  return readWriter_->HasTargetedResourceGroup();
}
std::string pluginContext::IAMEndpoint() const { return readWriter_->IAMEndpoint(); }
std::string pluginContext::IAMRefreshToken() const { return readWriter_->IAMRefreshToken(); }
std::string pluginContext::IAMToken() const { return readWriter_->IAMToken(); }
std::string pluginContext::KAVAccountID() const { return readWriter_->KAVAccountID(); }
bool pluginContext::IsLoggedIn() const { return readWriter_->IsLoggedIn(); }
bool pluginContext::IsLoggedInWithServiceID() const {
  return readWriter_->IsLoggedInWithServiceID();
}
bool pluginContext::IsSSLDisabled() const { return readWriter_->IsSSLDisabled(); }
std::string pluginContext::Locale() const { return readWriter_->Locale(); }
std::string pluginContext::Trace() const {
  return envOrConfig(tarvenn::EnvTrace, readWriter_->Trace());
}
std::string pluginContext::UserEmail() const { return readWriter_->UserEmail(); }
bool pluginContext::VersionCheckEnabled() const { return !readWriter_->CheckCLIVersionDisabled(); }

}  // namespace sdk::plugin
