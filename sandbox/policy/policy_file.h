#pragma once

#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace sandbox {

// Reads the policy file at `path` as the service would take it: JSON it
// accepts (ValidatePolicy). The error is one line that starts with the
// file's name: "policy.json: not valid JSON (line 3, column 3)".
std::expected<nlohmann::json, std::string> ReadPolicyFile(const std::string& path);

}  // namespace sandbox
