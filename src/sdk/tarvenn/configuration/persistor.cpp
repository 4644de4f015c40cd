#include "sdk/tarvenn/configuration/persistor.h"

#include <cerrno>

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"

namespace sdk::tarvenn::configuration {

using common::Result;
using common::Status;
namespace file_helpers = common::file_helpers;
namespace json = common::json;

bool DiskPersistor::Exists() const { return file_helpers::FileExists(filePath_); }

Status DiskPersistor::Load(DataInterface& data) {
  Status failure = read(data);
  if (!failure) return std::nullopt;
  if (failure->Code() == ENOENT) return write(data);
  return failure;
}

Status DiskPersistor::Save(DataInterface& data) { return write(data); }

Status DiskPersistor::read(DataInterface& data) {
  if (Status failure = file_helpers::MakeDirs(file_helpers::DirName(filePath_), 0700)) {
    return failure;
  }
  Result<std::string> content = file_helpers::ReadFile(filePath_);
  if (!content) return content.error();
  return data.Unmarshal(*content);
}

Status DiskPersistor::write(DataInterface& data) {
  Result<std::string> content = data.Marshal();
  if (!content) return content.error();
  return file_helpers::WriteFileAtomically(filePath_, *content, 0600);
}

Result<std::string> RawMap::Marshal() { return json::Encode(values, json::Indent::kTwoBlanks); }

Status RawMap::Unmarshal(std::string_view bytes) {
  Result<json::Value::Object> decoded = json::Decode<json::Value::Object>(bytes);
  if (!decoded) return decoded.error();
  values = std::move(*decoded);
  return std::nullopt;
}

}  // namespace sdk::tarvenn::configuration
