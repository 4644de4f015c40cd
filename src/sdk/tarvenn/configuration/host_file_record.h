#pragma once

// Internal to this folder: only the files beside this one include it.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/json/value.h"
#include "sdk/tarvenn/configuration/persistor.h"

namespace sdk::tarvenn::configuration {

// One host configuration file held as its record `Data` (a DataInterface
// with a RawMap member `raw` that holds every top-level key of the file).
//
// The file is loaded once, on the first operation, under the lock that
// operation holds; later changes by other processes are not seen. Every
// change is written back at once. A load or save failure goes to `onError`
// (which may throw); otherwise the record goes on with the values in memory.
// Reads share a lock, changes take it alone.
template <class Data>
class HostFileRecord {
 public:
  using OnError = std::function<void(const common::Error&)>;
  // Called on the record just before each full write (not before raw
  // writes), e.g. to stamp a version into it.
  using BeforeFullWrite = std::function<void(Data&)>;

  HostFileRecord(Data initial, std::unique_ptr<Persistor> persistor, OnError onError,
                 BeforeFullWrite beforeFullWrite = {})
      : data_(std::move(initial)),
        persistor_(std::move(persistor)),
        onError_(std::move(onError)),
        beforeFullWrite_(std::move(beforeFullWrite)) {}

  // `read(const Data&)` under the shared lock.
  template <class Read>
  auto Get(Read&& read) const {
    std::shared_lock lock(mutex_);
    load();
    return read(static_cast<const Data&>(data_));
  }

  template <class Member>
  Member Field(Member Data::*member) const {
    return Get([member](const Data& data) { return data.*member; });
  }

  // Full write: `change(Data&)` under the exclusive lock, then the whole
  // record replaces the file, so keys the record does not model are dropped.
  template <class Change>
  void Set(Change&& change) {
    std::unique_lock lock(mutex_);
    load();
    change(data_);
    if (beforeFullWrite_) beforeFullWrite_(data_);
    report(persistor_->Save(data_));
  }

  template <class Member, class Value>
  void SetField(Member Data::*member, Value value) {
    Set([&](Data& data) { data.*member = std::move(value); });
  }

  // A text member of the record and the key it is kept under in the file.
  struct RawField {
    std::string Data::*member;
    std::string_view key;
  };
  // What an update decides: the new values of its fields, in order, or
  // nothing to keep the values the file holds; or an error.
  using RawDecision = common::Result<std::optional<std::vector<std::string>>>;

  // Raw write from what the file holds now, so that nothing other processes
  // wrote since this record was loaded is undone. Under the persistor's
  // change lock (held against other processes until the end): re-reads the
  // file, calls `decide(const Data& onDisk)`, and when it returns new values
  // puts them under the fields' keys into the map of the file as re-read,
  // which then replaces the file (every key of the file survives). Either
  // way the record in memory takes the fields' values now in effect (only
  // those: the record is not reloaded), and they are returned. An error of
  // `decide` is returned and nothing is written. A lock or read failure goes
  // to onError and is returned; a save failure goes to onError and the new
  // values stay in memory.
  template <class Decide>
  common::Result<std::vector<std::string>> UpdateRaw(const std::vector<RawField>& fields,
                                                     Decide&& decide) {
    std::unique_lock lock(mutex_);
    load();
    common::Result<std::unique_ptr<ChangeLock>> changeLock = persistor_->LockForChange();
    if (!changeLock) return failed(changeLock.error());
    Data onDisk{};
    if (common::Status reloaded = persistor_->Reload(onDisk)) return failed(*reloaded);
    std::vector<std::string> values;
    for (const RawField& field : fields) values.push_back(onDisk.*(field.member));
    RawDecision decision = decide(static_cast<const Data&>(onDisk));
    if (!decision) return std::unexpected(std::move(decision.error()));
    if (*decision) {
      values = std::move(**decision);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        onDisk.raw.values.insert_or_assign(std::string(fields[i].key),
                                           common::json::Value(values[i]));
      }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      data_.*(fields[i].member) = values[i];
      data_.raw.values.insert_or_assign(std::string(fields[i].key), common::json::Value(values[i]));
    }
    if (*decision) report(persistor_->Save(onDisk.raw));
    return values;
  }

  // Raw write of one text field (UpdateRaw with a fixed value).
  void SetRaw(std::string Data::*member, std::string_view key, std::string value) {
    (void)UpdateRaw({{member, key}}, [&value](const Data&) -> RawDecision {
      return std::vector<std::string>{std::move(value)};
    });
  }

 private:
  std::unexpected<common::Error> failed(const common::Error& error) const {
    report(error);
    return std::unexpected(error);
  }
  void load() const {
    std::call_once(loaded_, [this] { report(persistor_->Load(data_)); });
  }
  void report(const common::Status& status) const {
    if (status && onError_) onError_(*status);
  }

  mutable Data data_;
  std::unique_ptr<Persistor> persistor_;
  OnError onError_;
  BeforeFullWrite beforeFullWrite_;
  mutable std::once_flag loaded_;
  mutable std::shared_mutex mutex_;
};

}  // namespace sdk::tarvenn::configuration
