#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"

namespace sdk::common::types {

// A point in time whose JSON form is a whole number of seconds since
// 1970-01-01 00:00 UTC. The instant is kept in UTC; showing it in local time
// is the caller's business. Reading takes a JSON integer (null reads as 0);
// any other kind of value is a decoding error.
class UnixTime {
 public:
  UnixTime() = default;
  explicit UnixTime(std::chrono::sys_seconds time) : time_(time) {}

  std::chrono::sys_seconds Time() const { return time_; }
  std::int64_t Seconds() const { return time_.time_since_epoch().count(); }

  friend bool operator==(const UnixTime&, const UnixTime&) = default;

 private:
  std::chrono::sys_seconds time_{};
};

}  // namespace sdk::common::types

namespace sdk::common::json {

template <>
struct JsonRead<types::UnixTime> {
  static std::string TypeName() { return "UnixTime"; }
  static void Read(Decoder& decoder, const Value& value, types::UnixTime& out);
};

template <>
struct JsonWrite<types::UnixTime> {
  static void Write(Writer& writer, const types::UnixTime& value) {
    writer.Integer(value.Seconds());
  }
};

}  // namespace sdk::common::json
