/*
 * Words a failed exchange as an error a caller can show, with the failure class kept beside the
 * text.
 */
#include "sdk/common/rest/transport.h"

#include <cctype>

namespace sdk::common::rest {

Error NetworkError(std::string_view method, std::string_view url, std::string_view cause,
                   NetworkFailure failure) {
  // The method as a word: "Get", "Put", "Delete".
  std::string word;
  for (char c : method) {
    // An empty word marks the first letter, the only one raised: "DELETE" gives "Delete".
    word += static_cast<char>(word.empty() ? std::toupper(static_cast<unsigned char>(c))
                                           : std::tolower(static_cast<unsigned char>(c)));
  }
  Error error(word + " " + std::string(url) + ": " + std::string(cause), ErrorKind::kNetwork);
  error.WithFailure(failure);
  return error;
}

}  // namespace sdk::common::rest
