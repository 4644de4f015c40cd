#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>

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

  // Raw write: sets a text field and the same key in the raw map, then the
  // raw map replaces the file, so every key read from it survives.
  void SetRaw(std::string Data::*member, std::string_view key, std::string value) {
    std::unique_lock lock(mutex_);
    load();
    data_.*member = value;
    data_.raw.values.insert_or_assign(std::string(key), common::json::Value(std::move(value)));
    report(persistor_->Save(data_.raw));
  }

 private:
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
