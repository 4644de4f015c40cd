/*
 * Reads a JSON whole number as seconds since 1970; null resets the target to its default, and
 * other kinds are reported to the decoder as a mismatch.
 */
#include "sdk/common/types/unix_time.h"

#include <limits>

namespace sdk::common::json {

void JsonRead<types::UnixTime>::Read(Decoder& decoder, const Value& value, types::UnixTime& out) {
  using std::chrono::seconds;
  using std::chrono::sys_seconds;
  switch (value.kind()) {
    case Value::Kind::kNull:
      out = types::UnixTime();
      return;
    case Value::Kind::kInteger:
      out = types::UnixTime(sys_seconds(seconds(value.AsInteger())));
      return;
    case Value::Kind::kUnsigned:
      // From 2^63 on, the cast to the signed count would turn negative, so such numbers count as a
      // mismatch.
      if (value.AsUnsigned() <=
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        out = types::UnixTime(sys_seconds(seconds(static_cast<std::int64_t>(value.AsUnsigned()))));
        return;
      }
      break;
    default:
      break;
  }
  decoder.Mismatch(value, TypeName(), true);
}

}  // namespace sdk::common::json
