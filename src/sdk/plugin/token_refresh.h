#pragma once

#include <string>

#include "sdk/common/error.h"

namespace sdk::tarvenn::configuration {
class CFConfig;
class ReadWriter;
}  // namespace sdk::tarvenn::configuration

namespace sdk::plugin {

// The two token refreshes behind the context. Both talk to the token service
// through the process-wide default HTTP client (not traced, certificates
// always verified, proxy from the environment), store the new access and
// refresh tokens with raw writes that keep every other key of the file, and
// return the new authorization text (token type, a blank, the token). On
// failure nothing is stored.

// At the UAA of the CF file's authorization endpoint, with the CF file's
// refresh token. Fails with "CloudFoundry API endpoint is not set" when the
// file names no API.
common::Result<std::string> RefreshUAAToken(tarvenn::configuration::CFConfig& config);

// At <endpoint>/identity/token, where the endpoint is IAM_ENDPOINT when set
// and not empty, else the core file's IAMEndpoint; with the core file's IAM
// refresh token. Fails with "IAM endpoint is not set" when neither names one.
common::Result<std::string> RefreshIAMToken(tarvenn::configuration::ReadWriter& repository);

}  // namespace sdk::plugin
