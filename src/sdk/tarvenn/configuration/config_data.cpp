// Reading and writing of the two host file records.
#include <utility>

#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"
#include "sdk/tarvenn/configuration/cf_config_data.h"
#include "sdk/tarvenn/configuration/tn_config_data.h"

namespace sdk::tarvenn::configuration {
namespace {

using common::Result;
using common::Status;
namespace json = common::json;

// Decodes the text into the record (keeping what the text does not name)
// and returns the same text as a generic map of its top-level members.
template <class RecordType>
Result<json::Value::Object> decodeRecordAndRaw(std::string_view bytes, RecordType& record) {
  Result<json::Value> tree = json::Parse(bytes);
  if (!tree) return std::unexpected(tree.error());
  if (Status failure = json::DecodeInto(*tree, record)) return std::unexpected(*failure);
  // The record took the text, so it is an object or null: its members are
  // the map, moved rather than copied.
  json::Value::Object raw;
  if (tree->kind() == json::Value::Kind::kObject) raw = std::move(tree->AsObject());
  return raw;
}

// The record's file text; `raw` becomes the map of the written members.
template <class RecordType>
Result<std::string> encodeRecord(const RecordType& record, RawMap& raw) {
  std::string text = json::Encode(record, json::Indent::kTwoBlanks);
  Result<json::Value> tree = json::Parse(text);
  if (!tree) return std::unexpected(tree.error());
  raw.values = std::move(tree->AsObject());
  return text;
}

}  // namespace

Result<std::string> TNConfigData::Marshal() { return encodeRecord(*this, raw); }

Status TNConfigData::Unmarshal(std::string_view bytes) {
  Result<json::Value::Object> decoded = decodeRecordAndRaw(bytes, *this);
  if (!decoded) return decoded.error();
  raw.values = std::move(*decoded);
  return std::nullopt;
}

Result<std::string> CFConfigData::Marshal() {
  ConfigVersion = kCFConfigVersion;
  return encodeRecord(*this, raw);
}

Status CFConfigData::Unmarshal(std::string_view bytes) {
  Result<json::Value::Object> decoded = decodeRecordAndRaw(bytes, *this);
  if (!decoded) return decoded.error();
  if (ConfigVersion == kCFConfigVersion) {
    raw.values = std::move(*decoded);
  } else {
    *this = CFConfigData();
  }
  return std::nullopt;
}

}  // namespace sdk::tarvenn::configuration
