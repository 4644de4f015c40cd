#pragma once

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

// The CFContext over the repository's CF side. Every operation forwards
// unchanged, except RefreshUAAToken, which is defined with the token clients
// (token_refresh.cpp), not in cf_context.cpp.
class cfConfigWrapper final : public CFContext {
 public:
  explicit cfConfigWrapper(tarvenn::configuration::CFConfig& config) : config_(config) {}
  ~cfConfigWrapper() override;

  std::string APIEndpoint() const override;
  std::string APIVersion() const override;
  tarvenn::models::OrganizationFields CurrentOrganization() const override;
  tarvenn::models::SpaceFields CurrentSpace() const override;
  std::string DopplerEndpoint() const override;
  bool HasAPIEndpoint() const override;
  bool HasTargetedOrganization() const override;
  bool HasTargetedSpace() const override;
  bool IsLoggedIn() const override;
  common::Result<std::string> RefreshUAAToken() override;  // in token_refresh.cpp
  std::string UAAEndpoint() const override;
  std::string UAARefreshToken() const override;
  std::string UAAToken() const override;
  std::string UserEmail() const override;
  std::string UserGUID() const override;
  std::string Username() const override;

  // All the CF record's operations, including those CFContext leaves out
  // (AuthenticationEndpoint, the token setters).
  tarvenn::configuration::CFConfig& Config() const { return config_; }

 private:
  tarvenn::configuration::CFConfig& config_;
};

}  // namespace sdk::plugin
