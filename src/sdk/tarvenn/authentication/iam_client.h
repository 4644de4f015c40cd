#pragma once

#include <string>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/types/unix_time.h"
#include "sdk/tarvenn/authentication/token_request.h"

// The platform's identity service (IAM) token client.
namespace sdk::tarvenn::authentication::iam {

struct Config {
  std::string IAMEndpoint;
  std::string TokenEndpoint;  // <IAMEndpoint>/identity/token when empty
  std::string ClientID;
  std::string ClientSecret;
  std::string UAAClientID;
  std::string UAAClientSecret;
};

// The endpoint with the built-in client credentials of both services.
Config DefaultConfig(std::string endpoint);

struct Token {
  std::string AccessToken;
  std::string RefreshToken;
  std::string TokenType;
  std::string Scope;
  common::types::UnixTime Expiry;  // "expiration"
  std::string UAAToken;
  std::string UAARefreshToken;

  static constexpr std::string_view kJsonName = "Token";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("access_token", self.AccessToken);
    fields("refresh_token", self.RefreshToken);
    fields("token_type", self.TokenType);
    fields("scope", self.Scope);
    fields("expiration", self.Expiry);
    fields("uaa_token", self.UAAToken);
    fields("uaa_refresh_token", self.UAARefreshToken);
  }
};

struct Requirement {
  std::string ErrorCode;
  std::string ErrorMessage;

  static constexpr std::string_view kJsonName = "Requirement";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("code", self.ErrorCode);
    fields("error", self.ErrorMessage);
  }
};

// The IAM's error body.
struct APIError {
  std::string ErrorCode;
  std::string ErrorMessage;
  std::string ErrorDetails;
  Requirement Requirements;

  // ErrorDetails when set, else ErrorMessage.
  std::string Message() const { return ErrorDetails.empty() ? ErrorMessage : ErrorDetails; }

  static constexpr std::string_view kJsonName = "APIError";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("errorCode", self.ErrorCode);
    fields("errorMessage", self.ErrorMessage);
    fields("errorDetails", self.ErrorDetails);
    fields("requirements", self.Requirements);
  }
};

struct Endpoint {
  std::string AuthURL;
  std::string TokenURL;
  std::string PasscodeURL;

  static constexpr std::string_view kJsonName = "Endpoint";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("authorization_endpoint", self.AuthURL);
    fields("token_endpoint", self.TokenURL);
    fields("passcode_endpoint", self.PasscodeURL);
  }
};

class Client {
 public:
  Client(Config config, common::rest::Client client)
      : config_(std::move(config)), client_(std::move(client)) {}

  // POSTs the grant as a form to the token endpoint with the client's Basic
  // credentials. Refusals map to ExternalAuthenticationError (TNNIM0400E),
  // InvalidTokenError (TNNIM0407E), RefreshTokenExpiryError (TNNIM0408E) or
  // ServerError; other failures are the REST client's, unchanged. An
  // answer whose tokens would not serve when stored is refused
  // (CheckTokenAnswer).
  common::Result<Token> GetToken(const TokenRequest& request) const;
  common::Result<Endpoint> GetEndpoint() const;

 private:
  common::Error mapError(const common::rest::Reply& reply) const;

  Config config_;
  common::rest::Client client_;
};

TokenRequest RefreshTokenRequest(const std::string& refreshToken,
                                 const std::vector<TokenOption>& options = {});

}  // namespace sdk::tarvenn::authentication::iam
