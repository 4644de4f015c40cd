/*
 * Moves a record between memory and its JSON file. Loading makes the directory, reads the text and
 * hands it to the record's Unmarshal; saving takes the text from Marshal, checks its size and
 * replaces the file. A change based on the file's present content needs LockForChange first, then
 * Reload, then Save while the returned lock object is still alive, since neither Reload nor Save
 * takes a lock itself.
 */
#include "sdk/tarvenn/configuration/persistor.h"

#include <cerrno>

#include "sdk/common/file_helpers/atomic_file.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/file_helpers/file_lock.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"
#include "sdk/common/strings.h"

namespace sdk::tarvenn::configuration {

using common::Result;
using common::Status;
namespace file_helpers = common::file_helpers;
namespace json = common::json;

bool DiskPersistor::Exists() const { return file_helpers::FileExists(filePath_); }

Status DiskPersistor::Load(DataInterface& data) {
  Status failure = read(data);
  if (!failure) return std::nullopt;
  // The directory exists by now, because read makes it before it opens the file, so the first
  // write has a place to go.
  if (failure->Code() == ENOENT) return write(data);
  return failure;
}

Status DiskPersistor::Save(DataInterface& data) { return write(data); }

// Only this path creates the directory; a direct Reload creates nothing and reports a missing file
// as an error.
Status DiskPersistor::read(DataInterface& data) {
  if (Status failure = file_helpers::MakeDirs(file_helpers::DirName(filePath_), 0700,
                                              file_helpers::NewFileOwner::kDirectoryOwner)) {
    return failure;
  }
  return Reload(data);
}

Status DiskPersistor::Reload(DataInterface& data) {
  Result<std::string> content = file_helpers::ReadRegularFile(filePath_);
  if (!content) return content.error();
  Status failure = data.Unmarshal(*content);
  if (!failure) return std::nullopt;
  // The file holds tokens: its name and what is wrong where, not its text.
  return common::Error(filePath_ + ": " + json::DescribeWithoutContent(*failure), failure->Kind());
}

Status DiskPersistor::write(DataInterface& data) {
  Result<std::string> content = data.Marshal();
  if (!content) return content.error();
  // Content of exactly kMaxFileBytes is still written; one byte more is refused.
  if (content->size() > file_helpers::kMaxFileBytes) {
    // Refused before the file is touched: it could not be read back.
    return common::Error(file_helpers::SystemError("write", filePath_, EFBIG).Message() +
                         " (more than " + common::SizeText(file_helpers::kMaxFileBytes) +
                         ", which would not be read back)")
        .WithCode(EFBIG);
  }
  return file_helpers::WriteFileAtomically(filePath_, *content, 0600,
                                           file_helpers::NewFileOwner::kDirectoryOwner);
}

namespace {

class fileChangeLock : public ChangeLock {
 public:
  explicit fileChangeLock(file_helpers::FileLock lock) : lock_(std::move(lock)) {}

 private:
  // Never read; it is kept so that the lock lasts as long as this object.
  file_helpers::FileLock lock_;
};

}  // namespace

Result<std::unique_ptr<ChangeLock>> DiskPersistor::LockForChange() {
  Result<file_helpers::FileLock> lock = file_helpers::FileLock::Acquire(filePath_, lockWait_);
  if (!lock) return std::unexpected(lock.error());
  // Checked under the lock and before any change is made: a token refresh
  // must not spend its refresh token when the new one cannot be stored.
  if (Status refused = file_helpers::CheckReplaceable(filePath_)) {
    // Returning here destroys the local lock, so a refused change does not keep other processes
    // waiting.
    return std::unexpected(*refused);
  }
  return std::make_unique<fileChangeLock>(std::move(*lock));
}

Result<std::string> RawMap::Marshal() { return json::Encode(values, json::Indent::kTwoBlanks); }

Status RawMap::Unmarshal(std::string_view bytes) {
  Result<json::Value::Object> decoded = json::Decode<json::Value::Object>(bytes);
  if (!decoded) return decoded.error();
  // Reached only after the whole text has decoded, so bad input leaves the old map intact. The map
  // is replaced, not merged: keys a and b followed by a file with b and c leave b and c.
  values = std::move(*decoded);
  return std::nullopt;
}

}  // namespace sdk::tarvenn::configuration
