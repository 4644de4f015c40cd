#pragma once

#include <string>

#include "sdk/common/error.h"

namespace sdk::tarvenn::authentication {

// The token services' refusals as error values, texts translated by the
// SDK's translation function, the services' codes and descriptions shown
// with their control characters escaped. Detail() names the type, so a
// caller can tell them apart; an invalid token also has kind kInvalidToken.
common::Error NewInvalidTokenError(const std::string& description);
common::Error NewRefreshTokenExpiryError(const std::string& description);
common::Error NewServerError(int statusCode, const std::string& errorCode,
                             const std::string& description);
common::Error NewInvalidGrantTypeError(const std::string& description);
common::Error NewExternalAuthenticationError(const std::string& errorCode,
                                             const std::string& errorMessage);

inline constexpr std::string_view kInvalidTokenError = "InvalidTokenError";
inline constexpr std::string_view kRefreshTokenExpiryError = "RefreshTokenExpiryError";
inline constexpr std::string_view kServerError = "ServerError";
inline constexpr std::string_view kInvalidGrantTypeError = "InvalidGrantTypeError";
inline constexpr std::string_view kExternalAuthenticationError = "ExternalAuthenticationError";

}  // namespace sdk::tarvenn::authentication
