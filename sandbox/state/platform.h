#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/engine/scaling_engine.h"
#include "sandbox/state/options.h"

namespace sandbox {

// An application of a space, with its auto-scaling policy.
struct App {
  std::string guid;
  std::string name;
  std::string spaceGuid;
  int64_t createdAtMillis = 0;
  std::string policy;  // compact JSON of the attached policy; empty when none
  std::string policyId;
  bool policyEnabled = true;
  // The policy the scaling history comes from, when it was attached and
  // when it was detached (0: it still is); the history outlives a detach,
  // as a real history does. The history covers the day before the attach
  // too, as if the policy had been in force then.
  std::string historyPolicy;
  int64_t historyAnchorMillis = 0;
  int64_t historyEndMillis = 0;
  std::vector<PausedSpan> pausedSpans;  // while the policy was disabled
};

// A pair of tokens as the token endpoint hands them out.
struct TokenPair {
  std::string accessToken;  // the bare token, without its type word
  std::string refreshToken;
  int64_t expiresInSeconds = 0;
};

// Outcome of checking an Authorization header.
enum class Access { kGranted, kMissing, kUnknown, kExpired };

// The state of the platform: applications, policies and tokens. Not
// thread-safe; the service serialises access. With a data file every change
// is written there at once (atomically) by Save().
class Platform {
 public:
  explicit Platform(Options options);

  // Reads the data file when one is configured and exists; otherwise seeds
  // the configured applications, with a policy attached to "java-app". The
  // error names the file and what is wrong with it.
  std::optional<std::string> Load();
  // Writes the data file when one is configured: a temporary file beside it,
  // then a rename. The error names the file and the system's reason.
  std::optional<std::string> Save() const;

  const Options& Settings() const { return options_; }
  // The fixed clock of --now, else the real time, in milliseconds.
  int64_t NowMillis() const;

  // Logs the configured user in: a new token pair. `issuer` is the token
  // endpoint's base URL, written into the token's claims.
  TokenPair Login(const std::string& issuer);
  // Exchanges a refresh token for a new pair; the old pair stops working.
  // None when the refresh token is unknown.
  std::optional<TokenPair> Refresh(const std::string& refreshToken, const std::string& issuer);
  // Checks "bearer <token>" (type word in any letter case) and counts one use
  // of the token.
  Access Authorize(const std::string& authorization);

  bool HasSpace(const std::string& spaceGuid) const;
  std::vector<const App*> AppsOfSpace(const std::string& spaceGuid) const;
  App* FindApp(const std::string& appGuid);

  // A new random policy id.
  static std::string NewGuid();

 private:
  struct IssuedToken {
    std::string refreshToken;
    int64_t issuedAtSeconds = 0;
    int64_t uses = 0;
  };

  TokenPair issue(const std::string& issuer);
  void seed();

  Options options_;
  std::vector<App> apps_;
  std::map<std::string, IssuedToken> accessTokens_;   // bare token -> its record
  std::map<std::string, std::string> refreshTokens_;  // refresh token -> its access token
};

}  // namespace sandbox
