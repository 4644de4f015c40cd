#pragma once

// Internal to this folder: only the files beside this one include it.

#include <cerrno>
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
  // Whether the file as it is now already holds what an update is for.
  using RawKeep = std::function<bool(const Data& onDisk)>;
  // The new values of an update's fields, in order, or an error.
  using RawValues = common::Result<std::vector<std::string>>;

  // Raw write from what the file holds now, so that nothing other processes
  // wrote since this record was loaded is undone. The file is re-read and
  // `keep` (may be empty) asked whether it needs no change: first without
  // any lock, so that a run with nothing to write takes none, then again
  // under the persistor's change lock (held against other processes until
  // the end). Only then `decide(const Data& onDisk)` gives the fields' new
  // values, which go under the fields' keys into the map of the file as
  // re-read, which then replaces the file (every key of the file survives).
  // Either way the record in memory takes the fields' values now in effect
  // (only those: the record is not reloaded), and they are returned. An
  // error of `decide` is returned and nothing is written. A lock or read
  // failure goes to onError and is returned, except a lock that another
  // process holds past the wait limit, which is only returned (the file is
  // not at fault). A save failure goes to onError and the new values stay in
  // memory.
  template <class Decide>
  RawValues UpdateRaw(const std::vector<RawField>& fields, const RawKeep& keep, Decide&& decide) {
    std::unique_lock lock(mutex_);
    load();
    Data onDisk{};
    // A read that fails here (say, of a file another process is writing in
    // place) is made again under the lock, where its failure counts.
    if (keep && !persistor_->Reload(onDisk) && keep(static_cast<const Data&>(onDisk))) {
      return adopt(fields, valuesOf(fields, onDisk));
    }
    common::Result<std::unique_ptr<ChangeLock>> changeLock = persistor_->LockForChange();
    if (!changeLock) {
      if (changeLock.error().Code() == ETIMEDOUT) return std::unexpected(changeLock.error());
      return failed(changeLock.error());
    }
    onDisk = Data{};
    if (common::Status reloaded = persistor_->Reload(onDisk)) return failed(*reloaded);
    if (keep && keep(static_cast<const Data&>(onDisk))) {
      return adopt(fields, valuesOf(fields, onDisk));
    }
    RawValues values = decide(static_cast<const Data&>(onDisk));
    if (!values) return std::unexpected(std::move(values.error()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      onDisk.raw.values.insert_or_assign(std::string(fields[i].key),
                                         common::json::Value((*values)[i]));
    }
    adopt(fields, *values);
    report(persistor_->Save(onDisk.raw));
    return values;
  }

  // Raw write of one text field (UpdateRaw with a fixed value).
  void SetRaw(std::string Data::*member, std::string_view key, std::string value) {
    (void)UpdateRaw({{member, key}}, RawKeep(),
                    [&value](const Data&) -> RawValues { return std::vector{std::move(value)}; });
  }

 private:
  static std::vector<std::string> valuesOf(const std::vector<RawField>& fields, const Data& data) {
    std::vector<std::string> values;
    for (const RawField& field : fields) values.push_back(data.*(field.member));
    return values;
  }
  // The record in memory takes `values` for `fields`; returns them.
  std::vector<std::string> adopt(const std::vector<RawField>& fields,
                                 std::vector<std::string> values) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      data_.*(fields[i].member) = values[i];
      data_.raw.values.insert_or_assign(std::string(fields[i].key), common::json::Value(values[i]));
    }
    return values;
  }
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
