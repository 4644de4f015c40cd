#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"

namespace sdk::common::rest {

// Query or form values: key -> values in the order added. Keys sort by
// their bytes, the order in which they are encoded.
using Values = std::map<std::string, std::vector<std::string>>;

// Escapes a query key or value: letters, digits and "-_.~" stay, a blank
// becomes "+", every other byte becomes %XX.
std::string QueryEscape(std::string_view text);

// Escapes a value put into a URL path as one segment: letters, digits and
// "-_.~" stay, every other byte ("/", "?", "#", "%" included) becomes %XX,
// and so do the dots of a segment made only of dots ("." and "..").
std::string PathSegmentEscape(std::string_view text);

// "key=value" pairs joined by "&", keys ascending, each key's values in
// order, all escaped with QueryEscape.
std::string EncodeQuery(const Values& values);

// Reads "a=1&b=2". Pairs that do not unescape (or hold ";") are skipped.
Values ParseQuery(std::string_view query);

// An absolute or relative URL split into its parts. The path, query and
// fragment are kept as written (still escaped).
struct Url {
  std::string scheme;
  std::string userInfo;
  std::string host;  // with the port when the URL names one
  std::string path;
  std::string rawQuery;
  std::string fragment;
  bool hasAuthority = false;

  // Path and query as sent in a request line ("/" for an empty path).
  std::string RequestUri() const;
  std::string String() const;
};

// Fails with `parse "<url>": <reason>` for a URL with a control character,
// a blank in the host or a missing scheme before a colon.
Result<Url> ParseUrl(std::string_view raw);

}  // namespace sdk::common::rest
