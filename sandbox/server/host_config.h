#pragma once

#include <optional>
#include <string>

#include "sandbox/state/options.h"
#include "sandbox/state/platform.h"

namespace sandbox {

// Writes the host's two configuration files under `directory` (config.json
// and .cf/config.json, created owner-only) so that a plug-in run with
// ORVANECLOUD_CONFIG_HOME=<directory> is logged in with `tokens` against the
// sandbox at `url` and targets the configured space. Certificate verification
// is switched off in them unless options.sslVerify. The error names the file.
std::optional<std::string> WriteHostConfig(const std::string& directory, const std::string& url,
                                           const TokenPair& tokens, const Options& options);

}  // namespace sandbox
