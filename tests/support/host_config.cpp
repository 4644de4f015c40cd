/*
 * Prepares what a test needs to run the executable as a logged-in user: a fake access token,
 * environment variables and the two configuration files. The environment and the files must be
 * given the same configuration directory, since the variables are what lead the executable to it.
 */
#include "support/host_config.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace test_support {

namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit characters: "Man" becomes "TWFu".
std::string base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string encoded;
  std::size_t index = 0;
  // Written as index + 2 < size because size() - 2 would wrap around for inputs shorter than two
  // bytes.
  for (; index + 2 < bytes.size(); index += 3) {
    // The casts stop bytes of 0x80 and above from being sign-extended where char is signed, which
    // would spoil the higher bits.
    const unsigned value = static_cast<unsigned char>(bytes[index]) << 16 |
                           static_cast<unsigned char>(bytes[index + 1]) << 8 |
                           static_cast<unsigned char>(bytes[index + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) encoded += kAlphabet[(value >> shift) & 63];
  }
  // One left-over byte gives two characters and two give three, with no "=" added: "M" becomes
  // "TQ".
  const std::size_t rest = bytes.size() - index;
  if (rest > 0) {
    unsigned value = static_cast<unsigned char>(bytes[index]) << 16;
    if (rest == 2) value |= static_cast<unsigned char>(bytes[index + 1]) << 8;
    encoded += kAlphabet[(value >> 18) & 63];
    encoded += kAlphabet[(value >> 12) & 63];
    if (rest == 2) encoded += kAlphabet[(value >> 6) & 63];
  }
  return encoded;
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  // A failed open leaves the stream in a failed state, so this check after the write reports that
  // as well.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// The "exp" claim is the start of the year 2100 in UTC, so the token does not count as expired
// during a test run.
std::string HostLogin::FakeAccessTokenDefault() {
  return FakeAccessToken(
      R"({"user_id":"user-guid","user_name":"user@example.com","email":"user@example.com",)"
      R"("exp":4102444800,"iat":1700000000})");
}

std::string FakeAccessToken(std::string_view claimsJson) {
  // The last section is fixed text and not a computed signature, so the token suits only readers
  // that do not verify it.
  return "bearer " + base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(claimsJson) +
         ".signature";
}

std::map<std::string, std::string> HostEnvironment(const std::string& configDir) {
  return {{"ORVANECLOUD_CONFIG_HOME", configDir}, {"HOME", configDir}};
}

std::map<std::string, std::string> ServiceEnvironment(const std::string& configDir,
                                                      const std::string& serverUrl,
                                                      const std::string& caFile) {
  std::map<std::string, std::string> env = HostEnvironment(configDir);
  env["AS_SERVER"] = serverUrl;
  env["ORVANECLOUD_COLOR"] = "false";
  env["LANG"] = "C";
  env["SSL_CERT_FILE"] = caFile;
  return env;
}

void WriteHostConfig(const std::string& configDir, const HostLogin& login) {
  // ordered_json keeps the keys in the order written here; the default json type would sort them.
  const nlohmann::ordered_json core = {
      {"APIEndpoint", ""},
      {"Region", ""},
      {"IAMToken", ""},
      {"IAMRefreshToken", ""},
      {"SSLDisabled", login.sslDisabled},
      {"Locale", login.locale},
      {"Trace", login.trace},
      {"ColorEnabled", login.color},
      {"SDKVersion", "0.3.0"},
  };
  // Nested lists of name and value pairs become JSON objects. The empty quota needs json::object()
  // to be written as {}. Both endpoint keys take the same `uaaEndpoint`.
  const nlohmann::ordered_json cf = {
      {"ConfigVersion", 3},
      {"Target", login.cfApiEndpoint},
      {"APIVersion", "2.150.0"},
      {"AuthorizationEndpoint", login.uaaEndpoint},
      {"UaaEndpoint", login.uaaEndpoint},
      {"AccessToken", login.accessToken},
      {"RefreshToken", login.refreshToken},
      {"UAAOAuthClient", "cf"},
      {"UAAOAuthClientSecret", ""},
      {"OrganizationFields",
       {{"GUID", login.orgGuid},
        {"Name", login.orgName},
        {"QuotaDefinition", nlohmann::json::object()}}},
      {"SpaceFields", {{"GUID", login.spaceGuid}, {"Name", login.spaceName}, {"AllowSSH", false}}},
  };
  writeFile(std::filesystem::path(configDir) / "config.json", core.dump(2));
  writeFile(std::filesystem::path(configDir) / ".cf" / "config.json", cf.dump(2));
}

}  // namespace test_support
