#include "sandbox/engine/zone_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "sandbox/common/timestamp.h"

namespace sandbox {
namespace {

int64_t utc(const char* timestamp) { return *ParseTimestamp(timestamp); }
int64_t local(const char* timestamp) { return *ParseTimestamp(timestamp); }

TEST(ZoneClockTest, LocalTimesNameTheirInstantsAcrossTheChangesOfTheClocks) {
  using enum ZoneClock::Repeated;
  struct Case {
    const char* label;
    const char* local;  // written as UTC: the local calendar's reading
    ZoneClock::Repeated repeated;
    const char* instant;
  };
  const Case cases[] = {
      {"(GMT +01:00) Europe/Berlin", "2025-10-26T01:30:00Z", kFirst, "2025-10-25T23:30:00Z"},
      // 02:30 comes twice: in summer time, then an hour later in winter time.
      {"(GMT +01:00) Europe/Berlin", "2025-10-26T02:30:00Z", kFirst, "2025-10-26T00:30:00Z"},
      {"(GMT +01:00) Europe/Berlin", "2025-10-26T02:30:00Z", kSecond, "2025-10-26T01:30:00Z"},
      // 02:30 never comes in spring: the instant the clocks jump to 03:00.
      {"(GMT +01:00) Europe/Berlin", "2025-03-30T02:30:00Z", kFirst, "2025-03-30T01:00:00Z"},
      {"(GMT +01:00) Europe/Berlin", "2025-03-30T02:30:00Z", kSecond, "2025-03-30T01:00:00Z"},
      {"(GMT -07:00) US/Pacific-New", "2024-06-01T09:00:00Z", kFirst, "2024-06-01T16:00:00Z"},
      // A label no zone answers to keeps its offset.
      {"(GMT +05:30) Nowhere/Zone", "2024-06-01T09:00:00Z", kFirst, "2024-06-01T03:30:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.local);
    ZoneClock clock(c.label);
    const int64_t instant = clock.UtcSeconds(local(c.local), c.repeated);
    EXPECT_EQ(instant, utc(c.instant));
    EXPECT_EQ(clock.LocalSeconds(utc(c.instant)) == local(c.local),
              std::string(c.local) != "2025-03-30T02:30:00Z");
  }
  EXPECT_EQ(ZoneClock("(GMT -07:00) US/Pacific-New").Name(), "America/Los_Angeles");
  EXPECT_EQ(ZoneClock("(GMT +05:30) Nowhere/Zone").Name(), "UTC+05:30");
}

}  // namespace
}  // namespace sandbox
