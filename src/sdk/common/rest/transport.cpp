#include "sdk/common/rest/transport.h"

#include <cctype>

#include "sdk/tarvenn/terminal/visible_text.h"

namespace sdk::common::rest {

Error NetworkError(std::string_view method, std::string_view url, std::string_view cause,
                   NetworkFailure failure) {
  // The method as a word: "Get", "Put", "Delete".
  std::string word;
  for (char c : method) {
    word += static_cast<char>(word.empty() ? std::toupper(static_cast<unsigned char>(c))
                                           : std::tolower(static_cast<unsigned char>(c)));
  }
  // The URL comes from a configuration file or a redirect, the cause may
  // quote a server: both are shown, never obeyed.
  Error error(word + " " + tarvenn::terminal::VisibleText(url) + ": " +
                  tarvenn::terminal::VisibleText(cause),
              ErrorKind::kNetwork);
  error.WithFailure(failure);
  return error;
}

}  // namespace sdk::common::rest
