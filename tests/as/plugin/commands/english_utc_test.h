/*
 * Fixes language, colour and time zone before each case, all of them process-wide settings.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "as/plugin/i18n/i18n.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/color.h"

namespace as::plugin::commands {

// English texts, no colours and UTC for every case.
class EnglishUtcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::InitT([] { return std::string("en_US"); });
    sdk::i18n::ResetT();
    sdk::tarvenn::terminal::SetColorEnabled(false);
    setenv("TZ", "UTC", 1);
    // localtime_r need not read TZ again by itself, so tzset() applies the new value.
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
};

}  // namespace as::plugin::commands
