#pragma once

#include <memory>
#include <string>

#include "sdk/common/error.h"
#include "sdk/tarvenn/models/models.h"

namespace sdk::tarvenn::configuration {
class CFConfig;
}

namespace sdk::plugin {

// The Cloud Foundry side of the login state, read from the host's CF
// configuration file at each call (IsLoggedIn here looks at that file alone,
// UserEmail at the UAA token alone).
class CFContext {
 public:
  virtual ~CFContext() = default;

  virtual std::string APIEndpoint() const = 0;  // the file's Target
  virtual std::string APIVersion() const = 0;
  virtual tarvenn::models::OrganizationFields CurrentOrganization() const = 0;
  virtual tarvenn::models::SpaceFields CurrentSpace() const = 0;
  virtual std::string DopplerEndpoint() const = 0;
  virtual bool HasAPIEndpoint() const = 0;  // APIVersion and Target both set
  virtual bool HasTargetedOrganization() const = 0;
  virtual bool HasTargetedSpace() const = 0;  // space GUID and name both set
  virtual bool IsLoggedIn() const = 0;        // AccessToken not empty
  // Exchanges the stored refresh token for new tokens at the UAA, stores
  // both (raw writes that keep every other key of the file) and returns the
  // new authorization text (token type, a blank, the token). On failure
  // nothing is stored.
  virtual common::Result<std::string> RefreshUAAToken() = 0;
  virtual std::string UAAEndpoint() const = 0;
  virtual std::string UAARefreshToken() const = 0;
  virtual std::string UAAToken() const = 0;  // token type, a blank and the token
  virtual std::string UserEmail() const = 0;
  virtual std::string UserGUID() const = 0;
  virtual std::string Username() const = 0;
};

// The CFContext over the repository's CF side, which must outlive it. Every
// operation forwards unchanged; RefreshUAAToken is RefreshUAAToken(config).
std::unique_ptr<CFContext> NewCFContext(tarvenn::configuration::CFConfig& config);

}  // namespace sdk::plugin
