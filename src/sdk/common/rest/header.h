#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::rest {

// HTTP header fields: canonical name -> values in the order they were added.
// Names sort by their bytes, which is the order a dump lists them in.
using Header = std::map<std::string, std::vector<std::string>>;

// The canonical form of a header name: the first letter and every letter
// after a dash in upper case, the other letters in lower case
// ("content-type" -> "Content-Type"). A name holding a blank or another
// character not allowed in a header name is returned unchanged.
std::string CanonicalHeaderKey(std::string_view name);

// True for a non-empty text of the characters allowed in header names and
// methods.
bool IsToken(std::string_view text);

// False for a value holding a control character other than a tab (CR and
// LF above all): sent, it would end the header line early and smuggle the
// rest in as another header or request.
bool IsValidHeaderValue(std::string_view value);

// The first value of `name` (any letter case), or the empty text.
std::string HeaderValue(const Header& header, std::string_view name);
bool HasHeader(const Header& header, std::string_view name);

}  // namespace sdk::common::rest
