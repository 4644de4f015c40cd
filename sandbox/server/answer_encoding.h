#pragma once

#include <string>
#include <string_view>

namespace sandbox {

// Whether an Accept-Encoding header value lets the answer be sent
// gzip-compressed: "gzip" (or "x-gzip", or "*" when gzip is not named) with
// a weight above zero. Codings and parameter names are matched ignoring
// letter case; an empty value accepts nothing but the body as it is.
bool AcceptsGzip(std::string_view acceptEncoding);

// `body` as one gzip stream, compressed at zlib's fastest level: the
// sandbox answers at once, and on loopback a few more bytes cost nothing.
std::string Gzip(std::string_view body);

}  // namespace sandbox
