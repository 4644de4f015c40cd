/*
 * Pins down how history times are read from flags and written out: text to microseconds since
 * 1970, spans to hour-minute-second text, and milliseconds to local clock text. Parsing and
 * duration cases do not depend on the local zone, while the clock cases set TZ one by one and
 * restore it. Durations can be given a clock reading, which the exact cases supply so that their
 * results are repeatable.
 */
#include "as/plugin/commands/history_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "as/plugin/i18n/i18n.h"

namespace as::plugin::commands {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The pointer from getenv may stop being valid once setenv runs, so the old value is copied
    // first. An unset TZ leaves previous_ empty, which the destructor tells apart from a TZ set to
    // an empty string.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

class HistoryTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::InitT([] { return std::string("en_US"); });
  }
};

// Microseconds since 1970 of a parsed flag value.
std::int64_t micros(const HistoryInstant& instant) { return instant.time_since_epoch().count(); }

TEST_F(HistoryTimeTest, ParsesTheZoneFormsWithOptionalHourDigitAndFraction) {
  struct Case {
    const char* input;
    std::int64_t micros;
  };
  // A zone offset is taken away to reach UTC: 10:00 at +0800 is 02:00Z, hence minus 8 hours, and
  // 10:00 at -0530 is 15:30Z, hence plus 330 minutes. 9:05:07 is 10:00 less an hour plus 307
  // seconds. Fractions count forward even before 1970, so 23:59:59.5 on the last day of 1969 is
  // -500000.
  const Case cases[] = {
      {"2017-03-01T10:00:00Z", 1488362400'000000},
      {"2017-03-01T10:00:00+0800", 1488362400'000000 - 8 * 3600'000000LL},
      {"2017-03-01T10:00:00-0530", 1488362400'000000 + 330 * 60'000000LL},
      // RFC 3339 offsets, as date -Iseconds and -Ins print them.
      {"2017-03-01T10:00:00+08:00", 1488362400'000000 - 8 * 3600'000000LL},
      {"2017-03-01T10:00:00-05:30", 1488362400'000000 + 330 * 60'000000LL},
      {"2026-12-15T05:34:48+00:00", 1797312888'000000},
      {"2026-12-15T05:34:48.123456789+01:00", 1797312888'123456 - 3600'000000LL},
      {"2017-03-01T9:05:07Z", 1488362400'000000 - 3600'000000LL + 307'000000},
      {"1970-01-01T12:00:00.999Z", 43200'999000},
      {"1970-01-01T00:00:00.5+0000", 500000},
      {"1970-01-01T00:00:00.1234567891Z", 123456},  // digits after microseconds dropped
      {"2024-02-29T23:59:59Z", 1709251199'000000},
      {"1969-12-31T23:59:59.5Z", -500000},
      {"0000-01-01T00:00:00Z", -62167219200'000000},
      {"9999-12-31T23:59:59Z", 253402300799'000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto instant = parseTime(c.input);
    ASSERT_TRUE(instant) << instant.error().Message();
    EXPECT_EQ(micros(*instant), c.micros);
  }
}

TEST_F(HistoryTimeTest, RejectsEverythingElseWithTheTwoLineMessage) {
  // Fields out of range are refused, not carried into the next larger one: 24:00:00 does not
  // become the following day.
  const char* const inputs[] = {
      "",
      "2017-03-01T10:00:00",     // no zone
      "2017-03-01T10:00:00+08",  // short offset
      "2017-03-01T10:00:00+08:0",
      "2017-03-01T10:00:00+08::00",
      "2017-03-01T10:00:00+0:800",
      "2017-03-01T10:00:00Z+00:00",
      "2017-03-01T10:00:00Z ",  // trailing text
      "2017-03-01t10:00:00z",   // lower case is only fine after upper-casing
      "2017-02-30T10:00:00Z",   // no 30 February
      "2023-02-29T10:00:00Z",   // not a leap year
      "2017-13-01T10:00:00Z",
      "2017-00-01T10:00:00Z",
      "2017-03-00T10:00:00Z",
      "2017-03-01T24:00:00Z",
      "2017-03-01T10:60:00Z",
      "2017-03-01T10:00:60Z",
      "2017-03-01T100:00:00Z",  // three hour digits
      "2017-3-01T10:00:00Z",    // one month digit
      "17-03-01T10:00:00Z",
      "2017-03-01T10:00:0Z",
      "2017-03-01T10:00:00.Z",  // point without digits
      "2017-03-01T10:00:00,5Z",
      "2017-03-01 10:00:00Z",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    const auto instant = parseTime(input);
    ASSERT_FALSE(instant);
    EXPECT_EQ(
        instant.error().Message(),
        std::string("Unrecognized date time input: ") + input +
            "\nSupported formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ss+/-hh:mm, "
            "yyyy-MM-ddTHH:mm:ssZ, each also with fractional seconds (ss.SSS)");
  }
}

TEST(HistoryUpperCaseTest, UpperCasesUnicodeAndReplacesInvalidBytes) {
  EXPECT_EQ(upperCase("2017-03-01t10:00:00z"), "2017-03-01T10:00:00Z");
  EXPECT_EQ(upperCase("año ñ"), "AÑO Ñ");
  // The lone byte 0xff is not valid UTF-8 and turns into U+FFFD, the bytes ef bf bd, while the
  // characters around it are still handled.
  EXPECT_EQ(upperCase("é\xff!"), "É\xef\xbf\xbd!");
  EXPECT_EQ(upperCase(""), "");
}

TEST(HistoryDurationTest, WritesSpansInHoursMinutesSecondsAndSmallUnits) {
  struct Case {
    std::int64_t nanos;
    const char* text;
  };
  // Below a second one unit is used with a decimal fraction, so 999999999 ns stays 999.999999ms.
  // From an hour up, zero minutes and seconds are still written, as in 1h0m0s. The lowest int64
  // value has no positive counterpart in the type, so its sign cannot be dropped by simple
  // negation.
  const Case cases[] = {
      {0, "0s"},
      {1, "1ns"},
      {999, "999ns"},
      {1'500, "1.5\u00b5s"},
      {250'000'000, "250ms"},
      {1'500'000, "1.5ms"},
      {999'999'999, "999.999999ms"},
      {1'000'000'000, "1s"},
      {2'500'000'000, "2.5s"},
      {90'000'000'000, "1m30s"},
      {3'600'000'000'000, "1h0m0s"},
      {3'661'001'000'000, "1h1m1.001s"},
      {100 * 3'600'000'000'000LL, "100h0m0s"},
      {-2'500'000'000, "-2.5s"},
      {-250'000'000, "-250ms"},
      {std::numeric_limits<std::int64_t>::min(), "-2562047h47m16.854775808s"},
      {std::numeric_limits<std::int64_t>::max(), "2562047h47m16.854775807s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatDuration(nanoseconds(c.nanos)), c.text);
  }
}

TEST(HistoryDurationTest, MeasuresToTheEndOrToNowWhileUnfinished) {
  // An end of 0 means unfinished. With now at 10 s and 1500 ns, a start of 8000 ms gives
  // 2.0000015s, which shows that now is not rounded to milliseconds.
  const std::chrono::system_clock::time_point now{std::chrono::milliseconds(10'000) +
                                                  nanoseconds(1'500)};
  EXPECT_EQ(getDuration(1'000, 3'500, now), "2.5s");
  EXPECT_EQ(getDuration(3'500, 1'000, now), "-2.5s");
  EXPECT_EQ(getDuration(5'000, 5'000, now), "0s");
  EXPECT_EQ(getDuration(8'000, 0, now), "2.0000015s");
  // Beyond the 292 years of a nanosecond count: exact, neither clamped nor
  // wrapped.
  EXPECT_EQ(getDuration(0, 10'413'792'000'000, now), "2892720h0m0s");             // to 2300-01-01
  EXPECT_EQ(getDuration(-62'135'596'800'000, 0, now), "17259888h0m10.0000015s");  // from 0001
  // The difference is 2^63 + 1 ms, more than int64 holds even in milliseconds, so plain signed
  // subtraction would overflow.
  EXPECT_EQ(getDuration(std::numeric_limits<std::int64_t>::min(), 1, now),
            "2562047788015h12m55.809s");
  EXPECT_EQ(getDuration(1, std::numeric_limits<std::int64_t>::min(), now),
            "-2562047788015h12m55.809s");
  // The real clock: an action that started a second ago has run about that
  // long; only the unit is checked, never the exact span.
  const auto startedJustNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  // The start is 60 seconds back, so the text begins with 1m0 unless about a second passes before
  // the call reads the clock.
  EXPECT_TRUE(getDuration(startedJustNow - 60'000, 0).starts_with("1m0"));
}

TEST(HistoryClockTest, FormatsInTheLocalZoneWithAbbreviationOrOffset) {
  struct Case {
    const char* zone;
    std::int64_t millis;
    const char* rfc1123;
    const char* schedule;
  };
  // The instant that is 18:00 in UTC is 12:00 in Chicago in March, under CST, and July shows CDT.
  // Where no lettered abbreviation exists, as for Sao_Paulo, the numeric offset stands in its
  // place. -1 ms falls in the second 23:59:59 of 1969, so milliseconds are rounded down, not
  // towards zero.
  const Case cases[] = {
      {"UTC", 1488391200000, "Wed, 01 Mar 2017 18:00:00 UTC", "Wed 6:00 PM"},
      {"America/Chicago", 1488391200000, "Wed, 01 Mar 2017 12:00:00 CST", "Wed 12:00 PM"},
      {"America/Chicago", 1499000000000, "Sun, 02 Jul 2017 07:53:20 CDT", "Sun 7:53 AM"},
      {"America/Sao_Paulo", 1700000000000, "Tue, 14 Nov 2023 19:13:20 -0300", "Tue 7:13 PM"},
      {"Asia/Kolkata", 0, "Thu, 01 Jan 1970 05:30:00 IST", "Thu 5:30 AM"},
      {"UTC", 1488328200000, "Wed, 01 Mar 2017 00:30:00 UTC", "Wed 12:30 AM"},
      {"UTC", -1, "Wed, 31 Dec 1969 23:59:59 UTC", "Wed 11:59 PM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.rfc1123);
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(formatRFC1123Time(c.millis), c.rfc1123);
    EXPECT_EQ(formatScheduleTime(c.millis), c.schedule);
  }
}

}  // namespace
}  // namespace as::plugin::commands
