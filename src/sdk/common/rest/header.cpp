/*
 * Normalises and checks HTTP header names and values. Lookups convert the requested name with
 * CanonicalHeaderKey, so they find only entries stored under that form.
 */
#include "sdk/common/rest/header.h"

#include <cstring>

namespace sdk::common::rest {
namespace {

bool isTokenChar(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  // strchr also matches the string's terminator, so '\0' is ruled out first.
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

}  // namespace

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isTokenChar(c)) return false;
  }
  return true;
}

std::string CanonicalHeaderKey(std::string_view name) {
  if (!IsToken(name)) return std::string(name);
  std::string result(name);
  // True at the start and after each '-': "content-TYPE" becomes "Content-Type".
  bool upper = true;
  for (char& c : result) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return result;
}

std::string HeaderValue(const Header& header, std::string_view name) {
  auto found = header.find(CanonicalHeaderKey(name));
  if (found == header.end() || found->second.empty()) return "";
  return found->second.front();
}

bool HasHeader(const Header& header, std::string_view name) {
  auto found = header.find(CanonicalHeaderKey(name));
  return found != header.end() && !found->second.empty();
}

bool IsValidHeaderValue(std::string_view value) {
  // Unsigned, so bytes from 0x80 up pass instead of comparing as negative; CR and LF are refused.
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

}  // namespace sdk::common::rest
