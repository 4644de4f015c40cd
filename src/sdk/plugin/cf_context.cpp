/*
 * Presents the CF configuration through the CFContext interface by forwarding each call to one
 * CFConfig. The adapter keeps no copy of the login state, so what a caller sees is what the
 * configuration answers at that moment. Refreshing the token is the one operation that goes
 * through a separate function instead of a method of the configuration.
 */
#include "sdk/plugin/cf_context.h"

#include "sdk/plugin/token_refresh.h"
#include "sdk/tarvenn/configuration/core_config.h"

namespace sdk::plugin {

namespace models = tarvenn::models;

namespace {

// Lives in the unnamed namespace, so other code reaches it through NewCFContext and the interface
// alone. A new operation needs the pure virtual in CFContext, an override here and a forwarding
// body below.
class cfFileContext final : public CFContext {
 public:
  explicit cfFileContext(tarvenn::configuration::CFConfig& config) : config_(config) {}

  std::string APIEndpoint() const override;
  std::string APIVersion() const override;
  models::OrganizationFields CurrentOrganization() const override;
  models::SpaceFields CurrentSpace() const override;
  std::string DopplerEndpoint() const override;
  bool HasAPIEndpoint() const override;
  bool HasTargetedOrganization() const override;
  bool HasTargetedSpace() const override;
  bool IsLoggedIn() const override;
  // Not const, unlike the other operations, because it changes the stored tokens.
  common::Result<std::string> RefreshUAAToken() override;
  std::string UAAEndpoint() const override;
  std::string UAARefreshToken() const override;
  std::string UAAToken() const override;
  std::string UserEmail() const override;
  std::string UserGUID() const override;
  std::string Username() const override;

 private:
  // A reference, not owned: the configuration must still exist whenever a method is called.
  tarvenn::configuration::CFConfig& config_;
};

}  // namespace

// The caller owns the returned adapter; destroying it leaves the configuration in place.
std::unique_ptr<CFContext> NewCFContext(tarvenn::configuration::CFConfig& config) {
  return std::make_unique<cfFileContext>(config);
}

std::string cfFileContext::APIEndpoint() const { return config_.APIEndpoint(); }
std::string cfFileContext::APIVersion() const { return config_.APIVersion(); }
models::OrganizationFields cfFileContext::CurrentOrganization() const {
  return config_.CurrentOrganization();
}
models::SpaceFields cfFileContext::CurrentSpace() const { return config_.CurrentSpace(); }
std::string cfFileContext::DopplerEndpoint() const { return config_.DopplerEndpoint(); }
bool cfFileContext::HasAPIEndpoint() const { return config_.HasAPIEndpoint(); }
bool cfFileContext::HasTargetedOrganization() const { return config_.HasTargetedOrganization(); }
bool cfFileContext::HasTargetedSpace() const { return config_.HasTargetedSpace(); }
bool cfFileContext::IsLoggedIn() const { return config_.IsLoggedIn(); }
common::Result<std::string> cfFileContext::RefreshUAAToken() {
  // The qualification is needed: inside this method the bare name finds the member, which takes no
  // argument, and not the namespace function.
  return plugin::RefreshUAAToken(config_);
}
std::string cfFileContext::UAAEndpoint() const { return config_.UAAEndpoint(); }
std::string cfFileContext::UAARefreshToken() const { return config_.UAARefreshToken(); }
std::string cfFileContext::UAAToken() const { return config_.UAAToken(); }
std::string cfFileContext::UserEmail() const { return config_.UserEmail(); }
std::string cfFileContext::UserGUID() const { return config_.UserGUID(); }
std::string cfFileContext::Username() const { return config_.Username(); }

}  // namespace sdk::plugin
