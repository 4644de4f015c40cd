#include "sdk/plugin/cf_context.h"

#include "sdk/tarvenn/configuration/core_config.h"

namespace sdk::plugin {

namespace models = tarvenn::models;

// Defined first so that this file carries the class's virtual table.
cfConfigWrapper::~cfConfigWrapper() = default;

std::string cfConfigWrapper::APIEndpoint() const { return config_.APIEndpoint(); }
std::string cfConfigWrapper::APIVersion() const { return config_.APIVersion(); }
models::OrganizationFields cfConfigWrapper::CurrentOrganization() const {
  return config_.CurrentOrganization();
}
models::SpaceFields cfConfigWrapper::CurrentSpace() const { return config_.CurrentSpace(); }
std::string cfConfigWrapper::DopplerEndpoint() const { return config_.DopplerEndpoint(); }
bool cfConfigWrapper::HasAPIEndpoint() const { return config_.HasAPIEndpoint(); }
bool cfConfigWrapper::HasTargetedOrganization() const { return config_.HasTargetedOrganization(); }
bool cfConfigWrapper::HasTargetedSpace() const { return config_.HasTargetedSpace(); }
bool cfConfigWrapper::IsLoggedIn() const { return config_.IsLoggedIn(); }
std::string cfConfigWrapper::UAAEndpoint() const { return config_.UAAEndpoint(); }
std::string cfConfigWrapper::UAARefreshToken() const { return config_.UAARefreshToken(); }
std::string cfConfigWrapper::UAAToken() const { return config_.UAAToken(); }
std::string cfConfigWrapper::UserEmail() const { return config_.UserEmail(); }
std::string cfConfigWrapper::UserGUID() const { return config_.UserGUID(); }
std::string cfConfigWrapper::Username() const { return config_.Username(); }

}  // namespace sdk::plugin
