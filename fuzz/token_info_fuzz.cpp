// Reads any bytes two ways, as the plug-in reads tokens:
//
// - as a stored token text, whose claims are decoded as the plug-in does with
//   the tokens in the host's files. Bad tokens give empty claims and never an
//   error, so the findings there are crashes, hangs and undefined behaviour;
// - as the body of a token service's 200 answer, read and checked by the
//   UAA's and the IAM's rules before anything is stored. The answer holds
//   tokens, so an error must say what is wrong without any of its text
//   values: every text value is first made of bytes that no error text of
//   this program holds, and none of them may appear in the error, which must
//   be one of a closed set of reasons. An answer that passes must give an
//   authorization text fit for a header and tokens of bounded length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "sdk/common/json/scan.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/header.h"
#include "sdk/tarvenn/authentication/iam_client.h"
#include "sdk/tarvenn/authentication/token_request.h"
#include "sdk/tarvenn/authentication/uaa_client.h"
#include "sdk/tarvenn/configuration/token_info.h"
#include "secret_values.h"

namespace {

namespace authentication = sdk::tarvenn::authentication;

constexpr std::string_view kUrl = "https://uaa.example/oauth/token";

[[noreturn]] void fail(const char* what, const std::string& detail, std::string_view input) {
  std::fprintf(stderr, "%s\n%s\ninput: %.*s\n", what, detail.c_str(),
               static_cast<int>(input.size()), input.data());
  std::abort();
}

// What may follow "invalid token answer from <url>: ".
const std::regex& allowedReason() {
  static const std::regex reason(
      std::string(fuzz_support::kDecodeReasons) +
      "|no access token|no token type|a token type of more than 64 bytes|"
      "a token type with a character that a token type may not hold|"
      "an? (access|refresh) token of more than 64 KiB|"
      "an? (access|refresh) token with a blank, a control character or a byte beyond ASCII");
  return reason;
}

// Reads `body` as the token client does with a 2xx answer and checks the
// outcome.
template <class Token>
void checkAnswer(const std::string& body, std::string_view input) {
  Token token;
  std::string message;
  if (sdk::common::Status decoded = sdk::common::json::ReadFirstInto(body, token)) {
    message = authentication::TokenAnswerError(sdk::common::rest::NewDecodeError(*decoded), kUrl)
                  .Message();
  } else if (sdk::common::Status refused = authentication::CheckTokenAnswer(
                 token.TokenType, token.AccessToken, token.RefreshToken, kUrl)) {
    message = refused->Message();
  } else {
    const std::string authorization = token.TokenType + " " + token.AccessToken;
    if (!sdk::common::rest::IsValidHeaderValue(authorization) ||
        token.AccessToken.size() > authentication::kMaxTokenBytes ||
        token.RefreshToken.size() > authentication::kMaxTokenBytes ||
        token.TokenType.size() > authentication::kMaxTokenTypeBytes ||
        token.AccessToken.find(' ') != std::string::npos) {
      fail("an answer was taken that cannot serve as a login", authorization, input);
    }
    return;
  }
  const std::string prefix = "invalid token answer from " + std::string(kUrl) + ": ";
  if (!message.starts_with(prefix)) fail("the error does not name the answer", message, input);
  const std::string reason = message.substr(prefix.size());
  if (reason.find_first_of(fuzz_support::kSecretBytes) != std::string::npos) {
    fail("a byte of a text value of the answer appears in the error", message, input);
  }
  if (!std::regex_match(reason, allowedReason())) fail("the error says more", message, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  namespace configuration = sdk::tarvenn::configuration;
  (void)configuration::NewIAMTokenInfo(input);
  (void)configuration::NewUAATokenInfo(input);
  (void)configuration::DecodeBase64URL(input);

  // An empty body never reaches the decoder ("empty response body").
  if (input.empty()) return 0;
  const std::string body = fuzz_support::WithSecretValues(input);
  checkAnswer<authentication::uaa::Token>(body, input);
  checkAnswer<authentication::iam::Token>(body, input);
  return 0;
}
