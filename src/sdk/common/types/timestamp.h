#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"

namespace sdk::common::types {

// A point in time with the zone offset it was written in, as the host files
// hold it: RFC 3339 text, fractional seconds only as far as needed (at most
// nine digits), the zone as "Z" or a signed hours:minutes offset. The
// default value is the zero timestamp, 0001-01-01T00:00:00Z.
class Timestamp {
 public:
  Timestamp() = default;
  Timestamp(std::chrono::sys_seconds utc, std::int32_t nanoseconds, std::int32_t offsetSeconds)
      : utc_(utc), nanoseconds_(nanoseconds), offsetSeconds_(offsetSeconds) {}

  // Reads the RFC 3339 form; an error of kind kDecode when malformed.
  static Result<Timestamp> Parse(std::string_view text);
  std::string Format() const;

  bool IsZero() const { return utc_ == kZero && nanoseconds_ == 0; }
  std::chrono::sys_seconds UTC() const { return utc_; }
  std::int32_t Nanoseconds() const { return nanoseconds_; }
  std::int32_t OffsetSeconds() const { return offsetSeconds_; }

  friend bool operator==(const Timestamp&, const Timestamp&) = default;

 private:
  static constexpr std::chrono::sys_seconds kZero{
      std::chrono::sys_days(std::chrono::year(1) / 1 / 1)};

  std::chrono::sys_seconds utc_ = kZero;
  std::int32_t nanoseconds_ = 0;
  std::int32_t offsetSeconds_ = 0;
};

}  // namespace sdk::common::types

namespace sdk::common::json {

// A timestamp is a JSON string in the RFC 3339 form above.
template <>
struct JsonRead<types::Timestamp> {
  static std::string TypeName() { return "Timestamp"; }
  static void Read(Decoder& decoder, const Value& value, types::Timestamp& out);
};

template <>
struct JsonWrite<types::Timestamp> {
  static void Write(Writer& writer, const types::Timestamp& value) {
    writer.String(value.Format());
  }
};

}  // namespace sdk::common::json
