#pragma once

#include <string>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/types/unix_time.h"
#include "sdk/tarvenn/authentication/token_request.h"

// The Cloud Foundry authorization server (UAA) token client.
namespace sdk::tarvenn::authentication::uaa {

struct Config {
  std::string UAAEndpoint;
  std::string ClientID;
  std::string ClientSecret;
};

// The endpoint with the built-in client credentials.
Config DefaultConfig(std::string endpoint);

struct Token {
  std::string AccessToken;
  std::string RefreshToken;
  std::string TokenType;
  common::types::UnixTime Expiry;  // "expires_in", read as seconds
  std::string Scope;

  static constexpr std::string_view kJsonName = "Token";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("access_token", self.AccessToken);
    fields("refresh_token", self.RefreshToken);
    fields("token_type", self.TokenType);
    fields("expires_in", self.Expiry);
    fields("scope", self.Scope);
  }
};

// The UAA's error body.
struct APIError {
  std::string ErrorCode;
  std::string Description;

  static constexpr std::string_view kJsonName = "APIError";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("error", self.ErrorCode);
    fields("error_description", self.Description);
  }
};

class Client {
 public:
  Client(Config config, common::rest::Client client)
      : config_(std::move(config)), client_(std::move(client)) {}

  // POSTs the grant as a form to <endpoint>/oauth/token with the client's
  // Basic credentials and an empty scope. A refused grant becomes
  // InvalidTokenError ("invalid-token"), InvalidGrantTypeError
  // ("invalid_grant") or ServerError (other codes); other failures are the
  // REST client's, unchanged. An answer whose tokens would not serve when
  // stored is refused (CheckTokenAnswer).
  common::Result<Token> GetToken(const TokenRequest& request) const;
  common::Result<Token> ConnectToIAM(const std::string& iamToken) const;
  common::Status DisconnectIAM(const std::string& authorization) const;

 private:
  common::Error mapError(const common::rest::Reply& reply) const;

  Config config_;
  common::rest::Client client_;
};

TokenRequest RefreshTokenRequest(const std::string& refreshToken,
                                 const std::vector<TokenOption>& options = {});

}  // namespace sdk::tarvenn::authentication::uaa
