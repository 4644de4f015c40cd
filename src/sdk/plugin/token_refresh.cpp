#include "sdk/plugin/token_refresh.h"

#include <cstdlib>

#include "sdk/common/rest/header.h"
#include "sdk/tarvenn/authentication/iam_client.h"
#include "sdk/tarvenn/authentication/uaa_client.h"
#include "sdk/tarvenn/configuration/core_config.h"

namespace sdk::plugin {

using common::Error;
using common::Result;
namespace iam = tarvenn::authentication::iam;
namespace uaa = tarvenn::authentication::uaa;

namespace {

using tarvenn::configuration::TokenPair;

// The renewal behind both refreshes. `sent` is the access token this process
// sent and got refused (or could not send). When the file holds another one
// now that can be sent, another process has refreshed meanwhile (and spent
// the refresh token this one would send): its tokens serve as they are.
// Otherwise `exchange` gets new ones; an answer without a refresh token
// leaves the stored one in force.
template <class Exchange>
tarvenn::configuration::TokenRenewal renewal(std::string sent, Exchange exchange) {
  tarvenn::configuration::TokenRenewal renewal;
  renewal.Keep = [sent = std::move(sent)](const TokenPair& stored) {
    return !stored.AccessToken.empty() && stored.AccessToken != sent &&
           common::rest::IsValidHeaderValue(stored.AccessToken);
  };
  renewal.Renew = [exchange = std::move(exchange)](const TokenPair& stored) -> Result<TokenPair> {
    auto token = exchange(stored.RefreshToken);
    if (!token) return std::unexpected(token.error());
    return TokenPair{token->TokenType + " " + token->AccessToken,
                     token->RefreshToken.empty() ? stored.RefreshToken : token->RefreshToken};
  };
  return renewal;
}

}  // namespace

Result<std::string> RefreshUAAToken(tarvenn::configuration::CFConfig& config) {
  if (!config.HasAPIEndpoint()) {
    return std::unexpected(Error("CloudFoundry API endpoint is not set"));
  }
  uaa::Client client(uaa::DefaultConfig(config.AuthenticationEndpoint()),
                     common::rest::NewClient());
  Result<TokenPair> tokens =
      config.RenewUAATokens(renewal(config.UAAToken(), [&client](const std::string& refresh) {
        return client.GetToken(uaa::RefreshTokenRequest(refresh));
      }));
  if (!tokens) return std::unexpected(tokens.error());
  return tokens->AccessToken;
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
  Result<TokenPair> tokens = repository.RenewIAMTokens(
      renewal(repository.IAMToken(), [&client](const std::string& refresh) {
        return client.GetToken(iam::RefreshTokenRequest(refresh));
      }));
  if (!tokens) return std::unexpected(tokens.error());
  return tokens->AccessToken;
}

}  // namespace sdk::plugin
