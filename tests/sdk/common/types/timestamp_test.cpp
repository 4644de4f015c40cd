/*
 * Parses timestamps and writes them back, checking which texts are accepted, how they are
 * normalised and that equal instants with different offsets compare equal in UTC.
 */
#include "sdk/common/types/timestamp.h"

#include <gtest/gtest.h>

namespace sdk::common::types {
namespace {

TEST(TimestampTest, ReadsAndWritesTheRFC3339Form) {
  struct Case {
    std::string_view input;
    std::string_view written;  // empty: malformed
  };
  // Writing drops trailing zeros of the fraction, so .500000000 becomes .5, and turns +00:00 into
  // Z. Other offsets are kept, not converted to UTC.
  const Case cases[] = {
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
      {"2024-03-01T10:00:00.500000000+01:00", "2024-03-01T10:00:00.5+01:00"},
      {"2024-03-01T10:00:00.123456789-05:30", "2024-03-01T10:00:00.123456789-05:30"},
      {"2024-03-01T10:00:00+00:00", "2024-03-01T10:00:00Z"},
      {"2024-02-30T10:00:00Z", ""},      // no such day
      {"2024-03-01T10:00:00", ""},       // no zone
      {"2024-03-01 10:00:00Z", ""},      // no T
      {"2024-03-01T10:00:00.Z", ""},     // empty fraction
      {"2024-03-01T10:00:00+0100", ""},  // offset without colon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Result<Timestamp> parsed = Timestamp::Parse(c.input);
    // Stops at a mismatch of success.
    ASSERT_EQ(parsed.has_value(), !c.written.empty());
    if (parsed) {
      EXPECT_EQ(parsed->Format(), c.written);
    }
  }
  EXPECT_TRUE(Timestamp().IsZero());
  // Ten o'clock at offset +01:00 is nine o'clock UTC.
  EXPECT_EQ(Timestamp::Parse("2024-03-01T10:00:00+01:00")->UTC(),
            Timestamp::Parse("2024-03-01T09:00:00Z")->UTC());
}

}  // namespace
}  // namespace sdk::common::types
