#pragma once

#include <optional>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/json/value.h"

namespace sdk::common::json {

// Reads a whole JSON text into a tree with the forward-only Reader
// (reader.h), which takes the regular case (well-formed UTF-8 text without a
// byte order mark, nesting up to Reader::kMaxDepth, every number finite) and
// reads it exactly as the general parser does. Nothing for any other text:
// Parse then reads it with the general parser, which also words every
// error. The host files are read this way at every start.
std::optional<Value> ReadTree(std::string_view text);

// The general parser alone: Parse (`wholeText`) or ParseFirst without the
// Reader's shortcut. For checking ReadTree against it.
Result<Value> ParseGenerally(std::string_view text, bool wholeText);

}  // namespace sdk::common::json
