#pragma once

#include <string>
#include <string_view>

namespace sdk::tarvenn::trace {

// The text that stands in for every masked value.
inline constexpr std::string_view kPrivateDataHidden = "[PRIVATE DATA HIDDEN]";

// Masks credentials in a request or response dump: the value of an
// Authorization or X-Auth* header line; a password, token, apikey or
// passcode parameter up to the next "&" or the end of the text; the value
// of a JSON member whose key contains password, token or apikey with no
// underscore after that word. Names and keys stay.
std::string Sanitize(std::string_view text);

}  // namespace sdk::tarvenn::trace
