#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/types/timestamp.h"
#include "sdk/tarvenn/configuration/persistor.h"
#include "sdk/tarvenn/models/models.h"

namespace sdk::tarvenn::configuration {

// The only version of the Cloud Foundry configuration file this code reads;
// a file of any other version reads as an empty configuration.
inline constexpr std::int64_t kCFConfigVersion = 3;

// The host's Cloud Foundry configuration file.
struct CFConfigData : DataInterface {
  std::int64_t ConfigVersion = 0;
  std::string Target;
  std::string APIVersion;
  std::string AuthorizationEndpoint;
  std::string LoggregatorEndpoint;
  std::string DopplerEndpoint;
  std::string UaaEndpoint;
  std::string RoutingAPIEndpoint;
  common::types::Timestamp LoginAt;
  std::string AccessToken;  // token type, a blank and the token
  std::string RefreshToken;
  std::string UAAOAuthClient;
  std::string UAAOAuthClientSecret;
  std::string SSHOAuthClient;
  models::OrganizationFields OrganizationFields;
  models::SpaceFields SpaceFields;
  bool SSLDisabled = false;
  std::uint64_t AsyncTimeout = 0;
  std::string Trace;
  std::string ColorEnabled;
  std::string Locale;
  std::optional<std::vector<models::PluginRepo>> PluginRepos;
  std::string MinCLIVersion;
  std::string MinRecommendedCLIVersion;

  RawMap raw;

  // Sets ConfigVersion to 3, then writes every field with two blanks per
  // level. Also makes `raw` the map of these fields.
  common::Result<std::string> Marshal() override;
  // Reads the fields like TNConfigData. When the file's ConfigVersion is not
  // 3, the whole record becomes empty (no defaults either) and reading
  // succeeds.
  common::Status Unmarshal(std::string_view bytes) override;

  static constexpr std::string_view kJsonName = "CFConfigData";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("ConfigVersion", self.ConfigVersion);
    fields("Target", self.Target);
    fields("APIVersion", self.APIVersion);
    fields("AuthorizationEndpoint", self.AuthorizationEndpoint);
    fields("LoggregatorEndpoint", self.LoggregatorEndpoint);
    fields("DopplerEndpoint", self.DopplerEndpoint);
    fields("UaaEndpoint", self.UaaEndpoint);
    fields("RoutingAPIEndpoint", self.RoutingAPIEndpoint);
    fields("LoginAt", self.LoginAt);
    fields("AccessToken", self.AccessToken);
    fields("RefreshToken", self.RefreshToken);
    fields("UAAOAuthClient", self.UAAOAuthClient);
    fields("UAAOAuthClientSecret", self.UAAOAuthClientSecret);
    fields("SSHOAuthClient", self.SSHOAuthClient);
    fields("OrganizationFields", self.OrganizationFields);
    fields("SpaceFields", self.SpaceFields);
    fields("SSLDisabled", self.SSLDisabled);
    fields("AsyncTimeout", self.AsyncTimeout);
    fields("Trace", self.Trace);
    fields("ColorEnabled", self.ColorEnabled);
    fields("Locale", self.Locale);
    fields("PluginRepos", self.PluginRepos);
    fields("MinCLIVersion", self.MinCLIVersion);
    fields("MinRecommendedCLIVersion", self.MinRecommendedCLIVersion);
  }
};

}  // namespace sdk::tarvenn::configuration
