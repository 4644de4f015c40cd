#pragma once

#include <map>
#include <string>
#include <string_view>

namespace test_support {

// The login state a test puts into a host configuration directory.
struct HostLogin {
  // Core configuration file (config.json).
  std::string locale;  // "Locale"
  std::string trace;   // "Trace"
  std::string color;   // "ColorEnabled"
  bool sslDisabled = false;
  // Cloud Foundry configuration file (.cf/config.json).
  std::string cfApiEndpoint = "https://127.0.0.1:1";   // "Target"
  std::string uaaEndpoint = "https://127.0.0.1:1";     // "AuthorizationEndpoint"
  std::string accessToken = FakeAccessTokenDefault();  // "AccessToken"; empty: not logged in
  std::string refreshToken = "refresh-token";          // "RefreshToken"
  std::string orgGuid = "org-guid";
  std::string orgName = "my-org";
  std::string spaceGuid = "space-guid";  // empty: no space targeted
  std::string spaceName = "dev";

  static std::string FakeAccessTokenDefault();
};

// A stored access token: "bearer ", then an unsigned JWT whose payload is
// `claimsJson` (URL-safe Base64 without padding).
std::string FakeAccessToken(std::string_view claimsJson);

// The environment that points the executable at `configDir`:
// ORVANECLOUD_CONFIG_HOME and HOME (so nothing reaches the real home).
std::map<std::string, std::string> HostEnvironment(const std::string& configDir);

// HostEnvironment for a run against the service at `serverUrl` (AS_SERVER)
// whose certificate authority is `caFile`, in English without colours.
std::map<std::string, std::string> ServiceEnvironment(const std::string& configDir,
                                                      const std::string& serverUrl,
                                                      const std::string& caFile);

// Writes <configDir>/config.json and <configDir>/.cf/config.json for
// `login`, in the layout the host writes (two-blank indentation, SDK
// version 0.3.0, CF ConfigVersion 3).
void WriteHostConfig(const std::string& configDir, const HostLogin& login);

}  // namespace test_support
