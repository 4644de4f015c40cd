/*
 * Extracts the claims carried in a dotted token. Both public makers share decodeClaims, which cuts
 * out the middle piece, turns its base64 into bytes and parses those as JSON into the requested
 * record type. A step that fails ends the chain at once, so a caller sees default field values and
 * no reason for them.
 */
#include "sdk/tarvenn/configuration/token_info.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sdk::tarvenn::configuration {
namespace {

namespace json = common::json;

int base64URLDigit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// The second of three or more "."-separated pieces, or nothing.
std::optional<std::string_view> payloadPiece(std::string_view token) {
  // A token type and blank in front of the token fall into the first piece, so nothing has to
  // strip them.
  std::size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = token.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return token.substr(first + 1, second - first - 1);
}

template <class Info>
Info decodeClaims(std::string_view token) {
  std::optional<std::string_view> piece = payloadPiece(token);
  if (!piece) return Info();
  std::optional<std::string> payload = DecodeBase64URL(*piece);
  if (!payload) return Info();
  common::Result<Info> info = json::Decode<Info>(*payload);
  if (!info) return Info();
  return *info;
}

}  // namespace

std::optional<std::string> DecodeBase64URL(std::string_view text) {
  // Unpadded input never leaves a single character in the last group.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int digit = base64URLDigit(c);
    if (digit < 0) return std::nullopt;
    // The mask bounds the register at 24 bits, while at most 12 are pending. For "TWE", digits 19
    // and 22 make 1238; 1238 >> 4 is 77, 'M', and four bits carry over.
    bits = ((bits << 6) & 0xffffff) | static_cast<std::uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return out;
}

IAMTokenInfo NewIAMTokenInfo(std::string_view token) { return decodeClaims<IAMTokenInfo>(token); }

UAATokenInfo NewUAATokenInfo(std::string_view token) { return decodeClaims<UAATokenInfo>(token); }

}  // namespace sdk::tarvenn::configuration
