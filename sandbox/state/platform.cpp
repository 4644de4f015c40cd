/*
 * Holds the sandbox's state, the applications with their policies and the issued tokens, and moves
 * it between memory and one JSON file. Load comes first: it fills the state from the file, or
 * seeds the applications and saves them when there is no file. Login and Refresh issue token
 * pairs, recorded in two maps: access token to its record, and refresh token to access token.
 * Authorize looks tokens up in the first and counts their uses. The token methods change memory
 * only, so keeping those changes takes a call to Save.
 */
#include "sandbox/state/platform.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "sandbox/common/bounded_file.h"
#include "sandbox/common/visible_text.h"

namespace sandbox {
namespace {

using nlohmann::json;

// Policies, histories and tokens; far more than a sandbox gathers.
constexpr std::size_t kLargestStateFile = 256 << 20;

// seed gives this policy to java-app. The value of repeatOn is a string that itself contains a
// JSON array, so its backslashes must reach the JSON parser; the raw literal keeps them.
constexpr const char* kSeededPolicy = R"({
  "instanceMinCount": 2,
  "instanceMaxCount": 8,
  "policyTriggers": [
    {"metricType": "JVMHeapUsage", "statWindow": 300, "breachDuration": 600,
     "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
     "instanceStepCountUp": 2, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300},
    {"metricType": "Throughput", "statWindow": 120, "breachDuration": 300,
     "lowerThreshold": 50, "upperThreshold": 500, "instanceStepCountDown": 1,
     "instanceStepCountUp": 50, "stepDownCoolDownSecs": 900, "stepUpCoolDownSecs": 300,
     "scaleInAdjustment": "changeCapacity", "scaleOutAdjustment": "changePercentage"}
  ],
  "schedules": {
    "timezone": "(GMT +01:00) Europe/London",
    "recurringSchedule": [
      {"type": "RECURRING", "minInstCount": 3, "maxInstCount": 8,
       "repeatOn": "[\"1\",\"2\",\"3\",\"4\",\"5\"]", "startTime": "06:00", "endTime": "20:00",
       "timeZone": ""}
    ],
    "specificDate": [
      {"type": "SPECIFICDATE", "minInstCount": 4, "maxInstCount": 10, "startDate": "2024-11-29",
       "startTime": "00:00", "endDate": "2024-12-02", "endTime": "23:59", "timeZone": ""}
    ]
  }
})";

// Encodes with the URL alphabet and without padding: three bytes become four characters, a tail of
// one byte two and of two bytes three. So 32 bytes give 43 characters: 40 for the ten full groups
// and 3 for the rest.
std::string base64Url(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to uint8_t matter where char is signed: a byte above 0x7f would otherwise be
    // sign-extended and overwrite the bits of its neighbours.
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
  }
  if (i + 1 == bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
  } else if (i + 2 == bytes.size()) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    for (int shift : {18, 12, 6}) out += alphabet[(n >> shift) & 63];
  }
  return out;
}

// Throws when the generator fails, so that the zero-filled buffer is never used as a token or
// GUID.
std::string randomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return bytes;
}

// A GUID in the usual 8-4-4-4-12 form made from the first 16 bytes given.
std::string formatGuid(std::string bytes, char version) {
  static const char* hex = "0123456789abcdef";
  // The upper half of byte 6 becomes the version, the first digit of the third group; byte 8 gets
  // the top bits 10, so the fourth group starts with 8, 9, a or b.
  bytes[6] = static_cast<char>((bytes[6] & 0x0f) | (version << 4));
  bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[(uint8_t(bytes[i]) >> 4) & 15];
    out += hex[uint8_t(bytes[i]) & 15];
  }
  return out;
}

// The same name in the same space always gets the same GUID.
std::string nameGuid(const std::string& spaceGuid, const std::string& name) {
  const std::string input = spaceGuid + "/" + name;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
  return formatGuid(std::string(reinterpret_cast<char*>(digest), 16), 5);
}

// Token times use the real clock even under --now, so tokens still age while the policy clock
// stands still.
int64_t unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Writes each span as [from, to], with null for an end of INT64_MAX, a span still open; Load turns
// null back into INT64_MAX.
json pausedJson(const std::vector<PausedSpan>& spans) {
  json list = json::array();
  for (const PausedSpan& span : spans) {
    list.push_back({span.fromMillis, span.toMillis == INT64_MAX ? json() : json(span.toMillis)});
  }
  return list;
}

}  // namespace

Platform::Platform(Options options) : options_(std::move(options)) {}

std::string Platform::NewGuid() { return formatGuid(randomBytes(16), 4); }

int64_t Platform::NowMillis() const {
  if (options_.nowMillis) return *options_.nowMillis;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void Platform::seed() {
  const int64_t now = NowMillis();
  for (const std::string& name : options_.apps) {
    App app;
    app.guid = nameGuid(options_.spaceGuid, name);
    app.name = name;
    app.spaceGuid = options_.spaceGuid;
    app.createdAtMillis = now - 30LL * 24 * 3600 * 1000;
    if (name == "java-app") {
      app.policy = json::parse(kSeededPolicy).dump();
      app.policyId = NewGuid();
      app.historyPolicy = app.policy;
      app.historyAnchorMillis = now;
    }
    apps_.push_back(app);
  }
}

// Returns an error line, or nothing on success. An empty dataFile counts as a missing file, so the
// applications are seeded and Save does nothing. A file that exists but cannot be read is an error
// and is left as it is. Entries read before an error stay in apps_, so call this once and do not
// go on after an error.
std::optional<std::string> Platform::Load() {
  const std::string where = "cannot read data file '" + Visible(options_.dataFile, 200) + "': ";
  std::expected<std::string, FileReadError> content =
      options_.dataFile.empty() ? std::unexpected(FileReadError{"", "", true})
                                : ReadBoundedFile(options_.dataFile, kLargestStateFile);
  if (!content && content.error().missing) {
    seed();
    return Save();
  }
  if (!content) return where + content.error().reason;
  json data = json::parse(*content, nullptr, false);
  if (data.is_discarded() || !data.is_object()) return where + "not a JSON object";
  try {
    for (const json& entry : data.at("apps")) {
      App app;
      app.guid = entry.at("guid").get<std::string>();
      app.name = entry.at("name").get<std::string>();
      app.spaceGuid = entry.at("spaceGuid").get<std::string>();
      app.createdAtMillis = entry.at("createdAt").get<int64_t>();
      app.policy = entry.at("policy").get<std::string>();
      app.policyId = entry.at("policyId").get<std::string>();
      app.policyEnabled = entry.at("policyEnabled").get<bool>();
      app.historyPolicy = entry.at("historyPolicy").get<std::string>();
      app.historyAnchorMillis = entry.at("historyAnchor").get<int64_t>();
      app.historyEndMillis = entry.value("historyEnd", int64_t{0});
      for (const json& span : entry.value("paused", json::array())) {
        app.pausedSpans.push_back({span.at(0).get<int64_t>(),
                                   span.at(1).is_null() ? INT64_MAX : span.at(1).get<int64_t>()});
      }
      // The policy is kept as text inside a JSON string, so the parse of the file did not check
      // it. Empty text means no policy.
      if (!app.policy.empty() && json::parse(app.policy, nullptr, false).is_discarded()) {
        return where + "the policy of " + app.name + " is not JSON";
      }
      apps_.push_back(app);
    }
    for (const json& entry : data.at("accessTokens")) {
      IssuedToken token;
      token.refreshToken = entry.at("refreshToken").get<std::string>();
      token.issuedAtSeconds = entry.at("issuedAt").get<int64_t>();
      token.uses = entry.at("uses").get<int64_t>();
      accessTokens_[entry.at("token").get<std::string>()] = token;
      // The file has no separate list of refresh tokens; this map is rebuilt from the access
      // tokens.
      refreshTokens_[token.refreshToken] = entry.at("token").get<std::string>();
    }
  } catch (const json::exception& error) {
    return where + error.what();
  }
  return std::nullopt;
}

// Writes the whole state to a temporary file and renames it over the data file, so a failure on
// the way leaves the previous data file in place. Without a data file it succeeds at once.
std::optional<std::string> Platform::Save() const {
  if (options_.dataFile.empty()) return std::nullopt;
  json data = {{"version", 1}, {"apps", json::array()}, {"accessTokens", json::array()}};
  for (const App& app : apps_) {
    data["apps"].push_back({{"guid", app.guid},
                            {"name", app.name},
                            {"spaceGuid", app.spaceGuid},
                            {"createdAt", app.createdAtMillis},
                            {"policy", app.policy},
                            {"policyId", app.policyId},
                            {"policyEnabled", app.policyEnabled},
                            {"historyPolicy", app.historyPolicy},
                            {"historyAnchor", app.historyAnchorMillis},
                            {"historyEnd", app.historyEndMillis},
                            {"paused", pausedJson(app.pausedSpans)}});
  }
  for (const auto& [token, issued] : accessTokens_) {
    data["accessTokens"].push_back({{"token", token},
                                    {"refreshToken", issued.refreshToken},
                                    {"issuedAt", issued.issuedAtSeconds},
                                    {"uses", issued.uses}});
  }
  const std::string text = data.dump(2) + "\n";
  const std::string temporary = options_.dataFile + ".tmp";
  auto failure = [&](const std::string& step) {
    return "cannot save data file '" + Visible(options_.dataFile, 200) + "': " + step + ": " +
           std::strerror(errno);
  };
  // The file holds access tokens, so it is created readable and writable by its owner alone.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return failure("open " + temporary);
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is built before close, which could change errno.
      std::string message = failure("write");
      ::close(fd);
      return message;
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so the data file's name does not come to stand for contents that
  // have not reached the disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0) return failure("write");
  if (std::rename(temporary.c_str(), options_.dataFile.c_str()) != 0) return failure("rename");
  return std::nullopt;
}

TokenPair Platform::issue(const std::string& issuer) {
  const int64_t now = unixSeconds();
  // Without a limit the token still states an expiry, ten years or 315,360,000 seconds away;
  // Authorize does not enforce that one.
  const int64_t lifetime =
      options_.tokenTtlSeconds > 0 ? options_.tokenTtlSeconds : 10LL * 365 * 86400;
  const std::string userGuid = nameGuid("users", options_.userName);
  json header = {{"alg", "HS256"}, {"kid", "as-sandbox"}, {"typ", "JWT"}};
  json claims = {{"jti", formatGuid(randomBytes(16), 4)},
                 {"sub", userGuid},
                 {"scope", {"cloud_controller.read", "cloud_controller.write", "openid"}},
                 {"client_id", options_.clientId},
                 {"cid", options_.clientId},
                 {"grant_type", "password"},
                 {"user_id", userGuid},
                 {"origin", "uaa"},
                 {"user_name", options_.userName},
                 {"email", options_.userEmail},
                 {"iat", now},
                 {"exp", now + lifetime},
                 {"iss", issuer + "/oauth/token"},
                 {"zid", "uaa"},
                 {"aud", {"cloud_controller", "openid"}}};
  TokenPair pair;
  // Only the first two parts carry data; the third is random bytes. Authorize looks the token up
  // as a whole and never decodes it.
  pair.accessToken =
      base64Url(header.dump()) + "." + base64Url(claims.dump()) + "." + base64Url(randomBytes(32));
  pair.refreshToken = base64Url(randomBytes(24)) + "-r";
  pair.expiresInSeconds = lifetime;
  accessTokens_[pair.accessToken] = IssuedToken{pair.refreshToken, now, 0};
  refreshTokens_[pair.refreshToken] = pair.accessToken;
  return pair;
}

TokenPair Platform::Login(const std::string& issuer) { return issue(issuer); }

// A refresh token works once: the exchange removes it together with its access token, which stops
// working at once even if it had time left. An unknown or used one gives nothing.
std::optional<TokenPair> Platform::Refresh(const std::string& refreshToken,
                                           const std::string& issuer) {
  auto it = refreshTokens_.find(refreshToken);
  if (it == refreshTokens_.end()) return std::nullopt;
  // Reads through the iterator, so it has to come before the erase that invalidates it.
  accessTokens_.erase(it->second);
  refreshTokens_.erase(it);
  return issue(issuer);
}

// The type is compared without regard to case, and everything after the first blank is the token.
// Expired tokens stay in the map, so they keep answering kExpired rather than kUnknown and can
// still be refreshed.
Access Platform::Authorize(const std::string& authorization) {
  std::size_t blank = authorization.find(' ');
  if (authorization.empty()) return Access::kMissing;
  if (blank == std::string::npos) return Access::kUnknown;
  std::string type = authorization.substr(0, blank);
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (type != "bearer") return Access::kUnknown;
  auto it = accessTokens_.find(authorization.substr(blank + 1));
  if (it == accessTokens_.end()) return Access::kUnknown;
  IssuedToken& token = it->second;
  // Counted before the test: with a limit of 2 the uses 1 and 2 are granted and the third is
  // expired.
  token.uses += 1;
  if (options_.tokenTtlRequests > 0 && token.uses > options_.tokenTtlRequests)
    return Access::kExpired;
  // With a limit of 60, a token issued at second 1000 is granted at 1059 and expired at 1060, the
  // time in its exp claim.
  if (options_.tokenTtlSeconds > 0 &&
      unixSeconds() - token.issuedAtSeconds >= options_.tokenTtlSeconds) {
    return Access::kExpired;
  }
  return Access::kGranted;
}

// The configured space exists even without applications; a loaded file may bring applications of
// other spaces, which count too.
bool Platform::HasSpace(const std::string& spaceGuid) const {
  if (spaceGuid == options_.spaceGuid) return true;
  for (const App& app : apps_) {
    if (app.spaceGuid == spaceGuid) return true;
  }
  return false;
}

std::vector<const App*> Platform::AppsOfSpace(const std::string& spaceGuid) const {
  std::vector<const App*> result;
  for (const App& app : apps_) {
    if (app.spaceGuid == spaceGuid) result.push_back(&app);
  }
  return result;
}

// Gives access to the stored application itself, so a change through the pointer is a change of
// state that lasts on disk only after Save; nullptr when no application has the GUID.
App* Platform::FindApp(const std::string& appGuid) {
  for (App& app : apps_) {
    if (app.guid == appGuid) return &app;
  }
  return nullptr;
}

}  // namespace sandbox
