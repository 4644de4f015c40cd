/*
 * Turns a policy file into a JSON value in stages: a size-limited read, a nesting check on the raw
 * text, the parse, and the policy checks. The first stage that fails ends the work with its
 * message, so a returned value has passed them all.
 */
#include "sandbox/policy/policy_file.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "sandbox/common/bounded_file.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/policy/policy_validation.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr std::size_t kLargestPolicy = 1 << 20;
constexpr std::size_t kDeepestPolicy = 32;

}  // namespace

std::expected<json, std::string> ReadPolicyFile(const std::string& path) {
  std::expected<std::string, FileReadError> text = ReadBoundedFile(path, kLargestPolicy);
  if (!text) return std::unexpected(text.error().message);
  const std::string name = Visible(path, 200);
  if (NestsDeeperThan(*text, kDeepestPolicy)) {
    return std::unexpected(name + ": nested too deeply");
  }
  json policy;
  try {
    policy = json::parse(*text);
  } catch (const json::parse_error& error) {
    // The byte position counts from 1, so this is the index of the offending character, held
    // within the text.
    const std::size_t end =
        std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text->size());
    const std::size_t line =
        1 + static_cast<std::size_t>(
                std::count(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    const std::size_t lineStart = text->rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t column =
        end - (lineStart == std::string::npos || end == 0 ? 0 : lineStart + 1) + 1;
    return std::unexpected(name + ": not valid JSON (line " + std::to_string(line) + ", column " +
                           std::to_string(column) + ")");
  }
  if (std::optional<std::string> fault = ValidatePolicy(policy)) {
    return std::unexpected(name + ": " + *fault);
  }
  return policy;
}

}  // namespace sandbox
