#pragma once

#include <optional>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/json/reader.h"
#include "sdk/common/json/value.h"

namespace sdk::common::json {

// The two halves of the tree reader behind Parse and ParseFirst (value.h),
// apart for the tests and fuzz targets that hold them to each other.
//
// ReadTree reads a JSON text (`wholeText`: the whole of it, else its first
// value) with the forward-only Reader (reader.h), which takes the regular
// case (well-formed UTF-8 text without a byte order mark) and reads it
// exactly as the general parser does. Nothing for any other text: Parse
// then reads it with the general parser, which also words every error. The
// host files are read this way at every start.
std::optional<Value> ReadTree(std::string_view text, bool wholeText = true);

// Reads the next value of `reader` into `out` as ReadTree does; false when
// the Reader refuses something (and has failed). For readers of records
// that hold a generic value (scan.h).
bool ReadTreeValue(Reader& reader, Value& out);

// The general parser alone: Parse (`wholeText`) or ParseFirst without the
// Reader's shortcut.
Result<Value> ParseGenerally(std::string_view text, bool wholeText);

}  // namespace sdk::common::json
