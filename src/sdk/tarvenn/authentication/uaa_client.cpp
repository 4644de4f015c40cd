/*
 * Turns token grants into form POSTs to the UAA, and the answers into checked tokens or typed
 * errors. GetToken is the common path: ConnectToIAM only builds a grant and hands it over, while
 * DisconnectIAM sends its own request and yields no token. Both senders pass a failed reply
 * through mapError before returning it.
 */
#include "sdk/tarvenn/authentication/uaa_client.h"

#include "sdk/common/json/decode.h"
#include "sdk/tarvenn/authentication/errors.h"
#include "sdk/tarvenn/client_credentials.h"

namespace sdk::tarvenn::authentication::uaa {

using common::Error;
using common::ErrorKind;
using common::Result;

Config DefaultConfig(std::string endpoint) {
  return Config{std::move(endpoint), std::string(UAAClientID()), std::string(UAAClientSecret())};
}

TokenRequest RefreshTokenRequest(const std::string& refreshToken,
                                 const std::vector<TokenOption>& options) {
  // The namespace is spelled out because the bare name would find this very function.
  return authentication::RefreshTokenRequest(refreshToken, options);
}

// Needs a reply whose error is set, since it is dereferenced unchecked.
Error Client::mapError(const common::rest::Reply& reply) const {
  const Error& error = *reply.error;
  if (error.Kind() != ErrorKind::kErrorResponse) return error;
  Result<APIError> body = common::json::Decode<APIError>(error.Body());
  // A body that does not decode, or names no code, keeps the REST client's error with its status
  // and text.
  if (!body || body->ErrorCode.empty()) return error;
  // The spelling differs between the two codes: a hyphen here, an underscore in the next.
  if (body->ErrorCode == "invalid-token") return NewInvalidTokenError(body->Description);
  if (body->ErrorCode == "invalid_grant") return NewInvalidGrantTypeError(body->Description);
  return NewServerError(error.StatusCode(), body->ErrorCode, body->Description);
}

Result<Token> Client::GetToken(const TokenRequest& tokenRequest) const {
  common::rest::Values values;
  tokenRequest.SetValue(values);
  // Must follow SetValue, which writes response_type even when the grant names none and would
  // overwrite this default.
  if (tokenRequest.ResponseTypes().empty()) values["response_type"] = {"uaa"};

  const std::string url = config_.UAAEndpoint + "/oauth/token";
  common::rest::Request request =
      TokenFormRequest(url, config_.ClientID, config_.ClientSecret, values, {{"scope", {""}}});
  Token token;
  common::rest::Reply reply = client_.Do(request, common::rest::Into(token));
  if (reply.error) return std::unexpected(TokenAnswerError(mapError(reply), url));
  // A Status that tests true holds an error, so this branch is the refusal.
  if (common::Status refused =
          CheckTokenAnswer(token.TokenType, token.AccessToken, token.RefreshToken, url)) {
    return std::unexpected(std::move(*refused));
  }
  return token;
}

Result<Token> Client::ConnectToIAM(const std::string& iamToken) const {
  TokenRequest request = NewTokenRequest("iam_token");
  request.SetTokenParam("iam_token", iamToken);
  return GetToken(request);
}

common::Status Client::DisconnectIAM(const std::string& authorization) const {
  common::rest::Request request =
      common::rest::PostRequest(config_.UAAEndpoint + "/oauth/token/disconnect");
  // The caller supplies the whole header value; the configured client credentials play no part
  // here.
  request.Set("Authorization", authorization);
  common::rest::Reply reply = client_.Do(request);
  if (reply.error) return mapError(reply);
  return std::nullopt;
}

}  // namespace sdk::tarvenn::authentication::uaa
