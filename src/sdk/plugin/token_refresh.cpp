#include "sdk/plugin/token_refresh.h"

#include <cstdlib>

#include "sdk/tarvenn/authentication/iam_client.h"
#include "sdk/tarvenn/authentication/uaa_client.h"
#include "sdk/tarvenn/configuration/core_config.h"

namespace sdk::plugin {

using common::Error;
using common::Result;
namespace iam = tarvenn::authentication::iam;
namespace uaa = tarvenn::authentication::uaa;

Result<std::string> RefreshUAAToken(tarvenn::configuration::CFConfig& config) {
  if (!config.HasAPIEndpoint()) {
    return std::unexpected(Error("CloudFoundry API endpoint is not set"));
  }
  uaa::Client client(uaa::DefaultConfig(config.AuthenticationEndpoint()),
                     common::rest::NewClient());
  Result<uaa::Token> token = client.GetToken(uaa::RefreshTokenRequest(config.UAARefreshToken()));
  if (!token) return std::unexpected(token.error());
  std::string authorization = token->TokenType + " " + token->AccessToken;
  config.SetUAAToken(authorization);
  config.SetUAARefreshToken(token->RefreshToken);
  return authorization;
}

Result<std::string> RefreshIAMToken(tarvenn::configuration::ReadWriter& repository) {
  const char* fromEnvironment = std::getenv("IAM_ENDPOINT");
  std::string endpoint = fromEnvironment != nullptr && *fromEnvironment != '\0'
                             ? std::string(fromEnvironment)
                             : repository.IAMEndpoint();
  if (endpoint.empty()) return std::unexpected(Error("IAM endpoint is not set"));
  iam::Config config = iam::DefaultConfig(endpoint);
  config.TokenEndpoint = endpoint + "/identity/token";
  iam::Client client(config, common::rest::NewClient());
  Result<iam::Token> token =
      client.GetToken(iam::RefreshTokenRequest(repository.IAMRefreshToken()));
  if (!token) return std::unexpected(token.error());
  std::string authorization = token->TokenType + " " + token->AccessToken;
  repository.SetIAMToken(authorization);
  repository.SetIAMRefreshToken(token->RefreshToken);
  return authorization;
}

}  // namespace sdk::plugin
