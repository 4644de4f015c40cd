/*
 * Builds token requests, sends their values into a form with Basic credentials, and judges what
 * comes back. A request collects a grant type, response types and parameters, and SetValue
 * flattens them into form values that TokenFormRequest turns into a POST. After the exchange,
 * TokenAnswerError rewords an answer that could not be decoded, and CheckTokenAnswer rejects a
 * decoded one whose tokens are missing, too long or hold unfit characters. Both put the service's
 * address into their message.
 */
#include "sdk/tarvenn/authentication/token_request.h"

#include <optional>

#include "sdk/common/json/value.h"
#include "sdk/common/strings.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace sdk::tarvenn::authentication {

// Response types are joined by commas, so "cloud_iam" and "uaa" give "cloud_iam,uaa", and none
// gives an empty value. The parameters are written last, so one named grant_type or response_type
// replaces the value set before it.
void TokenRequest::SetValue(common::rest::Values& values) const {
  values["grant_type"] = {grantType_};
  std::string joined;
  for (const ResponseType& type : responseTypes_) {
    if (!joined.empty()) joined += ',';
    joined += type;
  }
  values["response_type"] = {joined};
  for (const auto& [key, list] : params_) values[key] = list;
}

TokenRequest NewTokenRequest(GrantType grantType) { return TokenRequest(std::move(grantType)); }

TokenRequest RefreshTokenRequest(const std::string& refreshToken,
                                 const std::vector<TokenOption>& options) {
  TokenRequest request = NewTokenRequest("refresh_token");
  request.SetTokenParam("refresh_token", refreshToken);
  // Options run after the refresh token is set, in the order given, so they act on a request that
  // already holds it.
  for (const TokenOption& option : options) request.WithOption(option);
  return request;
}

common::rest::Request TokenFormRequest(std::string url, std::string_view clientId,
                                       std::string_view clientSecret,
                                       const common::rest::Values& values,
                                       const common::rest::Values& first) {
  common::rest::Request request = common::rest::PostRequest(std::move(url));
  request.Set("Authorization", BasicAuthorization(clientId, clientSecret));
  // The fields of `first` go in ahead of those of `values`, and a key with several values adds one
  // field for each.
  for (const common::rest::Values* fields : {&first, &values}) {
    for (const auto& [key, list] : *fields) {
      for (const std::string& value : list) request.Field(key, value);
    }
  }
  return request;
}

// Base64 of "id:secret" after the word Basic. For "ab" and "c" the input is "ab:c": the first
// three bytes become "YWI6", the remaining one becomes "Yw==", and the result is "Basic YWI6Yw==".
std::string BasicAuthorization(std::string_view clientId, std::string_view clientSecret) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string input = std::string(clientId) + ":" + std::string(clientSecret);
  std::string out = "Basic ";
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for a one-byte input, which is what
  // two empty credentials leave: the colon alone.
  for (; i + 2 < input.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended and overwriting the neighbouring
    // bits.
    unsigned value = static_cast<unsigned char>(input[i]) << 16 |
                     static_cast<unsigned char>(input[i + 1]) << 8 |
                     static_cast<unsigned char>(input[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(value >> shift) & 63];
  }
  // One leftover byte gives two characters and "==", two give three characters and "=".
  if (size_t rest = input.size() - i; rest > 0) {
    unsigned value = static_cast<unsigned char>(input[i]) << 16;
    if (rest == 2) value |= static_cast<unsigned char>(input[i + 1]) << 8;
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += rest == 2 ? kAlphabet[(value >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

common::Error TokenAnswerError(const common::Error& error, std::string_view url) {
  // Failures other than decoding pass unchanged; a reworded one keeps the decode kind, so callers
  // can still recognise it.
  if (error.Kind() != common::ErrorKind::kDecode) return error;
  return common::Error("invalid token answer from " + terminal::VisibleText(url) + ": " +
                           common::json::DescribeWithoutContent(error),
                       common::ErrorKind::kDecode);
}

namespace {

// Printable ASCII without the blank: what a bearer token is made of.
bool tokenCharacters(std::string_view text) {
  for (char c : text) {
    // Bytes beyond ASCII fail either way: they are negative where char is signed and above '~'
    // where it is not. An empty text passes, so emptiness is the caller's concern.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// The characters of an HTTP token (a header's word).
bool httpTokenCharacters(std::string_view text) {
  static constexpr std::string_view kPunctuation = "!#$%&'*+-.^_`|~";
  for (char c : text) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && kPunctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// What is wrong with one token of the answer, or nothing.
// `name` comes with its article ("an access token").
std::optional<std::string> tokenFault(std::string_view token, std::string_view name) {
  // The length is checked first, so an oversized token is not scanned. A token of exactly the
  // limit passes.
  if (token.size() > kMaxTokenBytes) {
    return std::string(name) + " of more than " + common::SizeText(kMaxTokenBytes);
  }
  if (!tokenCharacters(token)) {
    return std::string(name) + " with a blank, a control character or a byte beyond ASCII";
  }
  return std::nullopt;
}

}  // namespace

// Reports the first fault found, going from missing parts to the type and then the tokens. The
// type must be a single header word because it is later joined to the access token by a blank to
// form the authorization text.
common::Status CheckTokenAnswer(std::string_view tokenType, std::string_view accessToken,
                                std::string_view refreshToken, std::string_view url) {
  std::optional<std::string> fault;
  if (accessToken.empty()) {
    fault = "no access token";
  } else if (tokenType.empty()) {
    fault = "no token type";
  } else if (tokenType.size() > kMaxTokenTypeBytes) {
    fault = "a token type of more than " + std::to_string(kMaxTokenTypeBytes) + " bytes";
  } else if (!httpTokenCharacters(tokenType)) {
    // The assignment inside the condition is intended: a fault in the access token stays in
    // `fault` and ends the chain. The refresh token is looked at when the access token is fine and
    // a refresh token was sent; an empty one is accepted.
    fault = "a token type with a character that a token type may not hold";
  } else if (!(fault = tokenFault(accessToken, "an access token")) && !refreshToken.empty()) {
    fault = tokenFault(refreshToken, "a refresh token");
  }
  if (!fault) return std::nullopt;
  // The message names the kind of fault and leaves out the token itself.
  return common::Error("invalid token answer from " + terminal::VisibleText(url) + ": " + *fault);
}

}  // namespace sdk::tarvenn::authentication
