/*
 * Fetches tokens from the identity service and translates its refusals into typed errors. GetToken
 * lets the request write its form values, adds what this service expects, posts the form and
 * checks the decoded answer before returning it. A failed call passes through mapError and then
 * TokenAnswerError, which act on different kinds of error. GetEndpoint is a plain read whose
 * errors are returned unmapped.
 */
#include "sdk/tarvenn/authentication/iam_client.h"

#include <algorithm>

#include "sdk/common/json/decode.h"
#include "sdk/tarvenn/authentication/errors.h"
#include "sdk/tarvenn/client_credentials.h"

namespace sdk::tarvenn::authentication::iam {

using common::Error;
using common::ErrorKind;
using common::Result;

Config DefaultConfig(std::string endpoint) {
  return Config{std::move(endpoint),        "",
                std::string(IAMClientID()), std::string(IAMClientSecret()),
                std::string(UAAClientID()), std::string(UAAClientSecret())};
}

TokenRequest RefreshTokenRequest(const std::string& refreshToken,
                                 const std::vector<TokenOption>& options) {
  // The qualifier is needed, since the bare name would find this very function.
  return authentication::RefreshTokenRequest(refreshToken, options);
}

Error Client::mapError(const common::rest::Reply& reply) const {
  const Error& error = *reply.error;
  if (error.Kind() != ErrorKind::kErrorResponse) return error;
  Result<APIError> body = common::json::Decode<APIError>(error.Body());
  // A body that does not decode, or that carries no error code, tells nothing more than the REST
  // client's error, so that one is kept.
  if (!body || body->ErrorCode.empty()) return error;
  if (body->ErrorCode == "TNNIM0400E") {
    return NewExternalAuthenticationError(body->Requirements.ErrorCode,
                                          body->Requirements.ErrorMessage);
  }
  if (body->ErrorCode == "TNNIM0407E") return NewInvalidTokenError(body->Message());
  if (body->ErrorCode == "TNNIM0408E") return NewRefreshTokenExpiryError(body->Message());
  // Any other code ends here, together with the HTTP status of the reply.
  return NewServerError(error.StatusCode(), body->ErrorCode, body->Message());
}

Result<Token> Client::GetToken(const TokenRequest& tokenRequest) const {
  common::rest::Values values;
  tokenRequest.SetValue(values);
  const auto& types = tokenRequest.ResponseTypes();
  // The second pair of client credentials is sent just when a UAA token is among the requested
  // response types.
  if (std::find(types.begin(), types.end(), "uaa") != types.end()) {
    values["uaa_client_id"] = {config_.UAAClientID};
    values["uaa_client_secret"] = {config_.UAAClientSecret};
  }
  // Must follow SetValue, which writes an empty response_type when no type was requested; this
  // replaces it.
  if (types.empty()) values["response_type"] = {"cloud_iam"};

  std::string endpoint = config_.TokenEndpoint.empty() ? config_.IAMEndpoint + "/identity/token"
                                                       : config_.TokenEndpoint;
  common::rest::Request request =
      TokenFormRequest(endpoint, config_.ClientID, config_.ClientSecret, values);
  Token token;
  common::rest::Reply reply = client_.Do(request, common::rest::Into(token));
  if (reply.error) return std::unexpected(TokenAnswerError(mapError(reply), endpoint));
  // The status holds an error when the answer is refused, so entering the branch means failure.
  if (common::Status refused =
          CheckTokenAnswer(token.TokenType, token.AccessToken, token.RefreshToken, endpoint)) {
    return std::unexpected(std::move(*refused));
  }
  return token;
}

Result<Endpoint> Client::GetEndpoint() const {
  Endpoint endpoint;
  common::rest::Reply reply = client_.Do(
      common::rest::GetRequest(config_.IAMEndpoint + "/identity/.well-known/openid-configuration"),
      common::rest::Into(endpoint));
  if (reply.error) return std::unexpected(*reply.error);
  return endpoint;
}

}  // namespace sdk::tarvenn::authentication::iam
