#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/file_helpers/file_lock.h"
#include "sdk/common/json/value.h"

namespace sdk::tarvenn::configuration {

// Something that is kept in a file as JSON.
class DataInterface {
 public:
  virtual ~DataInterface() = default;
  // The file content. May update derived state of the data (for example the
  // version stamp a record writes).
  virtual common::Result<std::string> Marshal() = 0;
  virtual common::Status Unmarshal(std::string_view bytes) = 0;
};

// Held while data is changed from what its file holds now; releasing it
// (destroying the object) lets other processes make their change.
class ChangeLock {
 public:
  virtual ~ChangeLock() = default;
};

// Where a DataInterface is kept.
class Persistor {
 public:
  virtual ~Persistor() = default;
  virtual bool Exists() const = 0;
  // Reads the data. A missing file is created from the data as it stands;
  // every other failure is returned and leaves the file untouched.
  virtual common::Status Load(DataInterface& data) = 0;
  virtual common::Status Save(DataInterface& data) = 0;

  // Waits for and takes a lock that other processes changing the same file
  // take too, so that a change read from the file and written back is not
  // lost between them. Fails when the file cannot be replaced at all (made
  // read-only by its owner), before anything is changed, and with ETIMEDOUT
  // in Error::Code() when another process holds the lock too long. By
  // default there is nothing to lock.
  virtual common::Result<std::unique_ptr<ChangeLock>> LockForChange() {
    return std::make_unique<ChangeLock>();
  }
  // Reads the data from the file as it is now (after other processes'
  // writes), without creating it. By default: Load.
  virtual common::Status Reload(DataInterface& data) { return Load(data); }
};

// Keeps data in one regular file of at most kMaxFileBytes (a pipe or a
// device in its place fails with "<path>: not a regular file"). Load creates
// the file's directory (and parents) with mode 0700; Save replaces the file
// atomically (see WriteFileAtomically: a new file gets mode 0600, an existing
// one keeps its mode, owner and group) and refuses content larger than
// kMaxFileBytes, which could not be read back. What it creates belongs to
// the owner of the directory it is made in, also when a privileged process
// (a run under sudo) makes it. File-system errors carry errno in
// Error::Code(); a file that does not decode gives "<path>: <what is wrong>",
// which names the position or field but never quotes the file's content (it
// holds tokens). LockForChange locks the file itself, waiting as `lockWait`
// says; it makes no file.
class DiskPersistor : public Persistor {
 public:
  explicit DiskPersistor(std::string filePath, common::file_helpers::LockWait lockWait = {})
      : filePath_(std::move(filePath)), lockWait_(std::move(lockWait)) {}

  bool Exists() const override;
  common::Status Load(DataInterface& data) override;
  common::Status Save(DataInterface& data) override;
  common::Result<std::unique_ptr<ChangeLock>> LockForChange() override;
  common::Status Reload(DataInterface& data) override;

  const std::string& FilePath() const { return filePath_; }

 private:
  common::Status read(DataInterface& data);
  common::Status write(DataInterface& data);

  std::string filePath_;
  common::file_helpers::LockWait lockWait_;
};

// Every top-level member of a JSON object, kept as generic values, written
// back with its keys in byte order and two blanks per level. Integers that
// fit 64 bits keep their digits; other numbers pass through double precision.
class RawMap : public DataInterface {
 public:
  common::Result<std::string> Marshal() override;
  // Reads a JSON object (null reads as no members); anything else is an
  // error.
  common::Status Unmarshal(std::string_view bytes) override;

  common::json::Value::Object values;
};

}  // namespace sdk::tarvenn::configuration
