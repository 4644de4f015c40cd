// The two token refresh operations of the context. They talk to the token
// services through the process-wide default HTTP client: not traced, proxy
// from the environment.

#include <cstdlib>

#include "sdk/plugin/cf_context.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/authentication/iam_client.h"
#include "sdk/tarvenn/authentication/uaa_client.h"
#include "sdk/tarvenn/configuration/core_config.h"

namespace sdk::plugin {

using common::Error;
using common::Result;
namespace iam = tarvenn::authentication::iam;
namespace uaa = tarvenn::authentication::uaa;

Result<std::string> cfConfigWrapper::RefreshUAAToken() {
  if (!config_.HasAPIEndpoint()) {
    return std::unexpected(Error("CloudFoundry API endpoint is not set"));
  }
  uaa::Client client(uaa::DefaultConfig(config_.AuthenticationEndpoint()),
                     common::rest::NewClient());
  Result<uaa::Token> token = client.GetToken(uaa::RefreshTokenRequest(config_.UAARefreshToken()));
  if (!token) return std::unexpected(token.error());
  std::string authorization = token->TokenType + " " + token->AccessToken;
  config_.SetUAAToken(authorization);
  config_.SetUAARefreshToken(token->RefreshToken);
  return authorization;
}

Result<std::string> pluginContext::RefreshIAMToken() {
  const char* fromEnvironment = std::getenv("IAM_ENDPOINT");
  std::string endpoint = fromEnvironment != nullptr && *fromEnvironment != '\0'
                             ? std::string(fromEnvironment)
                             : readWriter_->IAMEndpoint();
  if (endpoint.empty()) return std::unexpected(Error("IAM endpoint is not set"));
  iam::Config config = iam::DefaultConfig(endpoint);
  config.TokenEndpoint = endpoint + "/identity/token";
  iam::Client client(config, common::rest::NewClient());
  Result<iam::Token> token = client.GetToken(iam::RefreshTokenRequest(IAMRefreshToken()));
  if (!token) return std::unexpected(token.error());
  std::string authorization = token->TokenType + " " + token->AccessToken;
  readWriter_->SetIAMToken(authorization);
  readWriter_->SetIAMRefreshToken(token->RefreshToken);
  return authorization;
}

}  // namespace sdk::plugin
