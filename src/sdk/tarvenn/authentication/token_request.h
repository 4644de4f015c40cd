#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/url.h"

namespace sdk::tarvenn::authentication {

using GrantType = std::string;     // e.g. "refresh_token"
using ResponseType = std::string;  // e.g. "uaa"

// An OAuth token grant: its type, its form values and the response types
// asked for.
class TokenRequest {
 public:
  explicit TokenRequest(GrantType grantType) : grantType_(std::move(grantType)) {}

  const GrantType& GetGrantType() const { return grantType_; }
  const std::vector<ResponseType>& ResponseTypes() const { return responseTypes_; }
  void SetResponseType(std::vector<ResponseType> types) { responseTypes_ = std::move(types); }
  // Sets `key` to this single value.
  void SetTokenParam(const std::string& key, std::string value) {
    params_[key] = {std::move(value)};
  }
  TokenRequest& WithOption(const std::function<void(TokenRequest&)>& option) {
    option(*this);
    return *this;
  }
  // grant_type, response_type (the types joined by commas, possibly empty)
  // and every parameter, each replacing what `values` held.
  void SetValue(common::rest::Values& values) const;

 private:
  GrantType grantType_;
  common::rest::Values params_;
  std::vector<ResponseType> responseTypes_;
};

using TokenOption = std::function<void(TokenRequest&)>;

TokenRequest NewTokenRequest(GrantType grantType);

// A refresh_token grant for `refreshToken`, then each option in order.
TokenRequest RefreshTokenRequest(const std::string& refreshToken,
                                 const std::vector<TokenOption>& options = {});

// A POST to `url` with the client's Basic credentials and every value of
// `values` as a form field (after any fields already in `first`).
common::rest::Request TokenFormRequest(std::string url, std::string_view clientId,
                                       std::string_view clientSecret,
                                       const common::rest::Values& values,
                                       const common::rest::Values& first = {});

// The failure to read a token service's answer from `url`: a body that is
// not a token ("invalid token answer from <url>: parse error at line 1,
// column 3") is told without quoting the body, which may hold tokens. Other
// errors come back unchanged.
common::Error TokenAnswerError(const common::Error& error, std::string_view url);

// The longest access or refresh token that is stored: far above real ones
// (a few KiB), far below what would strain a request header or the
// configuration file.
inline constexpr std::size_t kMaxTokenBytes = std::size_t{64} << 10;
// The longest token type stored ("bearer" is usual).
inline constexpr std::size_t kMaxTokenTypeBytes = 64;

// Refuses the tokens of a token service's answer from `url` that would not
// serve once stored: "invalid token answer from <url>: <what is wrong>",
// never quoting them. The access token must be there, 1 to kMaxTokenBytes
// of printable ASCII without blanks, so that the authorization text (token
// type, blank, access token) is a valid header value; the token type 1 to
// kMaxTokenTypeBytes characters of an HTTP token; the refresh token may be
// missing (the stored one then stays), else like the access token.
common::Status CheckTokenAnswer(std::string_view tokenType, std::string_view accessToken,
                                std::string_view refreshToken, std::string_view url);

// "Basic " and the Base64 of "id:secret".
std::string BasicAuthorization(std::string_view clientId, std::string_view clientSecret);

}  // namespace sdk::tarvenn::authentication
