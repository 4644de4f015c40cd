/*
 * Checks how numeric settings are read from an environment variable as a size, a count or a
 * duration. Each case puts a text into one variable, calls the readers with a fallback and looks
 * either at the parsed value or at the text of the Abort that a refusal throws. The environment
 * belongs to the whole process, so the variable is unset after each test; a leftover would spoil
 * the test of the fallbacks.
 */
#include "sdk/tarvenn/terminal/limit_setting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "sdk/common/error.h"

namespace sdk::tarvenn::terminal {
namespace {

using std::chrono::milliseconds;

constexpr char kVariable[] = "AS_TEST_LIMIT";

// Sets the test's variable for one case and unsets it afterwards.
class LimitSettingTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv(kVariable); }
  static void Set(const std::string& value) { setenv(kVariable, value.c_str(), 1); }

  // The abort text of `read`, or "" when it returns.
  template <class Read>
  static std::string AbortOf(Read read) {
    try {
      read();
    } catch (const sdk::common::Abort& abort) {
      return abort.Text();
    }
    return "";
  }
};

TEST_F(LimitSettingTest, UnsetOrEmptyGivesTheFallback) {
  EXPECT_EQ(SizeSetting(kVariable, 7), 7u);
  EXPECT_EQ(SecondsSetting(kVariable, milliseconds(1500)), milliseconds(1500));
  Set("");
  EXPECT_EQ(CountSetting(kVariable, 9), 9u);
}

TEST_F(LimitSettingTest, ReadsEachKindOfValue) {
  struct Case {
    std::string value;
    std::size_t size;        // 0: refused
    long long milliseconds;  // 0: refused
  };
  // Whole numbers are counts too; everything else is refused as a count.
  const Case cases[] = {
      {"120", 120, 120000},
      {" 0.25 ", 0, 250},
      {"512KiB", 512 << 10, 0},
      {"1 MiB", 1 << 20, 0},
      {"2GiB", std::size_t{2} << 30, 0},
      {"0", 0, 0},
      {"-1", 0, 0},
      {"1e3", 0, 0},
      {"soon", 0, 0},
      {"99999999999999999999", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Set(c.value);
    // A zero in the table marks a refusal, so "0" itself must abort as a size and as seconds.
    if (c.size != 0) {
      EXPECT_EQ(SizeSetting(kVariable, 1), c.size);
    } else {
      EXPECT_NE(AbortOf([] { SizeSetting(kVariable, 1); }), "");
    }
    // "0" is whole and therefore a valid count. The twenty nines are all digits too, but they
    // exceed the largest 64-bit value, 18446744073709551615, and have to be named separately.
    const bool whole = c.value.find_first_not_of(" 0123456789") == std::string::npos &&
                       c.value != "99999999999999999999";
    if (whole) {
      EXPECT_EQ(CountSetting(kVariable, 1), std::stoull(c.value));
    } else {
      EXPECT_NE(AbortOf([] { CountSetting(kVariable, 1); }), "");
    }
    if (c.milliseconds != 0) {
      EXPECT_EQ(SecondsSetting(kVariable, milliseconds(1)).count(), c.milliseconds);
    } else {
      EXPECT_NE(AbortOf([] { SecondsSetting(kVariable, milliseconds(1)); }), "");
    }
  }
}

TEST_F(LimitSettingTest, ARefusalNamesTheVariableAndShowsTheValueEscaped) {
  Set("3\x1b[2J");
  EXPECT_EQ(AbortOf([] { SecondsSetting(kVariable, milliseconds(1)); }),
            "configuration error: AS_TEST_LIMIT: \"3\\x1b[2J\" is not a number of seconds (from "
            "0.001 to a year)");
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
