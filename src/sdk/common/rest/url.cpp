/*
 * Splits URLs into parts, joins them again, and converts query values to and from their escaped
 * form. ParseUrl cuts off the fragment, scheme, query and authority in that order, and what
 * remains is the path. The parts stay escaped: Url::String joins them without escaping again, and
 * ParseQuery decodes the query when its values are needed. EncodeQuery is the way back, escaping
 * through QueryEscape.
 */
#include "sdk/common/rest/url.h"

#include <cctype>

#include "sdk/tarvenn/terminal/visible_text.h"

namespace sdk::common::rest {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False for a malformed %-escape.
bool queryUnescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must exist: "%4" at the end of the text fails.
      if (i + 2 >= text.size()) return false;
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      // "%2F" gives 2 * 16 + 15 = 47, the slash.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

// The URL comes from a configuration file or the environment (the host's
// Target, AS_SERVER): it is shown escaped, never obeyed by the terminal.
Error parseError(std::string_view raw, std::string_view reason) {
  return Error("parse \"" + tarvenn::terminal::VisibleText(raw) + "\": " + std::string(reason));
}

}  // namespace

namespace {

bool isUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string QueryEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string PathSegmentEscape(std::string_view text) {
  // "." and ".." would still move up the path, escaped or not, once a
  // server or the client resolves dot segments; escaped they are names.
  const bool dots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // A blank becomes "%20" here, since "+" is a literal plus in a path. "a..b" keeps its dots,
    // while ".." becomes "%2E%2E".
    if (isUnreserved(c) && !dots) {
      out += static_cast<char>(c);
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string EncodeQuery(const Values& values) {
  std::string out;
  for (const auto& [key, list] : values) {
    std::string escapedKey = QueryEscape(key);
    for (const std::string& value : list) {
      // Each pair writes at least "=", so a non-empty `out` means a pair precedes this one, even
      // if its key and value were empty.
      if (!out.empty()) out += '&';
      out += escapedKey;
      out += '=';
      out += QueryEscape(value);
    }
  }
  return out;
}

Values ParseQuery(std::string_view query) {
  Values values;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    size_t equals = pair.find('=');
    std::string key;
    std::string value;
    // Unescaping follows the split, so an escaped separator stays data: "a=1%262" reads as "1&2".
    // Without "=" the whole pair is the key and the value is empty.
    if (!queryUnescape(pair.substr(0, equals), key)) continue;
    if (equals != std::string_view::npos && !queryUnescape(pair.substr(equals + 1), value)) {
      continue;
    }
    values[key].push_back(value);
  }
  return values;
}

std::string Url::RequestUri() const {
  std::string uri = path.empty() ? "/" : path;
  if (!rawQuery.empty()) uri += "?" + rawQuery;
  return uri;
}

std::string Url::String() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (hasAuthority) {
    out += "//";
    if (!userInfo.empty()) out += userInfo + "@";
    out += host;
    // Keeps a path without a leading slash from running into the host: host "h" and path "a" give
    // "//h/a". ParseUrl yields no such path after an authority.
    if (!path.empty() && path.front() != '/') out += '/';
  }
  out += path;
  if (!rawQuery.empty()) out += "?" + rawQuery;
  if (!fragment.empty()) out += "#" + fragment;
  return out;
}

Result<Url> ParseUrl(std::string_view raw) {
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7f)
      return std::unexpected(parseError(raw, "net/url: invalid control character in URL"));
  }
  Url url;
  std::string_view rest = raw;
  // The fragment goes first: it may hold "?", ":" or "/", which must not be taken for the marks of
  // other parts.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  // A scheme is letters, digits, "+", "-" and "." before the first colon,
  // beginning with a letter.
  size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    std::string_view scheme = rest.substr(0, colon);
    bool isScheme = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0]));
    for (unsigned char c : scheme) {
      if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') isScheme = false;
    }
    if (colon == 0) return std::unexpected(parseError(raw, "missing protocol scheme"));
    // Other text before a colon, as in "/a:b", is left in place for the steps below.
    if (isScheme) {
      for (char c : scheme)
        url.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      rest = rest.substr(colon + 1);
    }
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    url.rawQuery = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    url.hasAuthority = true;
    rest = rest.substr(2);
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // The last "@" ends the user info: "a@b@h" has user info "a@b" and host "h".
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      url.userInfo = authority.substr(0, at);
      authority = authority.substr(at + 1);
    }
    if (authority.find(' ') != std::string_view::npos) {
      return std::unexpected(parseError(raw, "invalid character \" \" in host name"));
    }
    url.host = authority;
  }
  url.path = rest;
  return url;
}

}  // namespace sdk::common::rest
