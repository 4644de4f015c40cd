#pragma once

// Internal to this folder: only the files beside this one include it.

#include <string>

#include "sdk/common/error.h"

namespace sdk::tarvenn::configuration {
class CFConfig;
class ReadWriter;
}  // namespace sdk::tarvenn::configuration

namespace sdk::plugin {

// The two token refreshes behind the context. Both talk to the token service
// through the process-wide default HTTP client (not traced, certificates
// always verified, proxy from the environment, no redirect to another
// origin), store the new access and refresh tokens in the file as it is at
// that moment, changing only those two keys, and return the new
// authorization text (token type, a blank, the token). The answer's tokens
// are checked first (see CheckTokenAnswer: an answer without an access
// token is refused); one without a refresh token keeps the stored one. On
// failure nothing is stored.
//
// Processes refreshing at once take turns (a lock on the file, awaited a
// bounded time). One that finds in the file another access token than the
// one it sent, fit to be sent, takes that one, without taking the lock:
// another process has refreshed already, and a second refresh with the same
// single-use refresh token would fail.

// At the UAA of the CF file's authorization endpoint, with the CF file's
// refresh token. Fails with "CloudFoundry API endpoint is not set" when the
// file names no API.
common::Result<std::string> RefreshUAAToken(tarvenn::configuration::CFConfig& config);

// At <endpoint>/identity/token, where the endpoint is IAM_ENDPOINT when set
// and not empty, else the core file's IAMEndpoint; with the core file's IAM
// refresh token. Fails with "IAM endpoint is not set" when neither names one.
common::Result<std::string> RefreshIAMToken(tarvenn::configuration::ReadWriter& repository);

}  // namespace sdk::plugin
