#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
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

// Where a DataInterface is kept.
class Persistor {
 public:
  virtual ~Persistor() = default;
  virtual bool Exists() const = 0;
  // Reads the data. A missing file is created from the data as it stands;
  // every other failure is returned and leaves the file untouched.
  virtual common::Status Load(DataInterface& data) = 0;
  virtual common::Status Save(DataInterface& data) = 0;
};

// Keeps data in one file. Load creates the file's directory (and parents)
// with mode 0700; Save replaces the file atomically with mode 0600 (see
// WriteFileAtomically). File-system errors carry errno in Error::Code().
class DiskPersistor : public Persistor {
 public:
  explicit DiskPersistor(std::string filePath) : filePath_(std::move(filePath)) {}

  bool Exists() const override;
  common::Status Load(DataInterface& data) override;
  common::Status Save(DataInterface& data) override;

  const std::string& FilePath() const { return filePath_; }

 private:
  common::Status read(DataInterface& data);
  common::Status write(DataInterface& data);

  std::string filePath_;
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
