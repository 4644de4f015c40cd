/*
 * Turns the refusals of the token services into error values that callers can tell apart. Every
 * constructor composes its message and hands it to one helper, which sets the kind and records the
 * type name as the detail. The detail is what separates them, because all but the invalid token
 * share the generic kind.
 */
#include "sdk/tarvenn/authentication/errors.h"

#include "sdk/i18n/i18n.h"

namespace sdk::tarvenn::authentication {
namespace {

common::Error typed(std::string message, std::string_view type,
                    common::ErrorKind kind = common::ErrorKind::kGeneric) {
  common::Error error(std::move(message), kind);
  error.WithDetail(std::string(type));
  return error;
}

}  // namespace

common::Error NewInvalidTokenError(const std::string& description) {
  // Just the prefix is looked up for translation; the description is appended afterwards, so the
  // message id stays the same for every answer.
  return typed(i18n::T("Invalid token: ") + description, kInvalidTokenError,
               common::ErrorKind::kInvalidToken);
}

common::Error NewRefreshTokenExpiryError(const std::string& description) {
  // The service's description is the whole message here, without a translated prefix.
  return typed(description, kRefreshTokenExpiryError);
}

common::Error NewServerError(int statusCode, const std::string& errorCode,
                             const std::string& description) {
  common::Error error = typed(
      i18n::T("Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, "
              "message: {{.Message}}",
              {{"StatusCode", std::int64_t{statusCode}},
               {"ErrorCode", errorCode},
               {"Message", description}}),
      kServerError);
  // The status is also kept as a number, so a caller need not parse it out of a translated
  // message.
  error.WithStatusCode(statusCode);
  return error;
}

common::Error NewInvalidGrantTypeError(const std::string& description) {
  return typed(i18n::T("Invalid grant type: ") + description, kInvalidGrantTypeError);
}

common::Error NewExternalAuthenticationError(const std::string& errorCode,
                                             const std::string& errorMessage) {
  return typed(i18n::T("External authentication failed. Error code: {{.ErrorCode}}, message: "
                       "{{.Message}}",
                       {{"ErrorCode", errorCode}, {"Message", errorMessage}}),
               kExternalAuthenticationError);
}

}  // namespace sdk::tarvenn::authentication
