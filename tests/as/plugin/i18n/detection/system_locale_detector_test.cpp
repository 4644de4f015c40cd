/*
 * Checks how a locale and a language are drawn from LC_ALL, LC_MESSAGES and LANG. Each case writes
 * or unsets all three variables, so values from the machine do not leak in, and the fixture saves
 * and restores them around the test.
 */
#include "as/plugin/i18n/detection/system_locale_detector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using as::plugin::i18n::detection::SystemLocaleDetector;

// Sets the three locale variables for one test and restores them after.
class SystemLocaleDetectorTest : public ::testing::Test {
 protected:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kVariables[i]);
      // An unset variable is kept apart from an empty one, so that TearDown can restore either.
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) set(kVariables[i], saved_[i]);
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::optional<std::string> saved_[3];
};

TEST_F(SystemLocaleDetectorTest, ReadsTheMessagesLocaleFromTheEnvironment) {
  struct Case {
    std::optional<std::string> lcAll, lcMessages, lang;
    std::string locale, language;
  };
  // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG:
  // the empty LC_ALL gives way to fr_FR@euro, which becomes fr-FR. C and POSIX also decide, with
  // an empty result, so de_DE in LANG is not reached.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "de_DE.UTF-8", "de-DE", "de"},
      {"", "fr_FR@euro", "de_DE", "fr-FR", "fr"},
      {"zh_TW.Big5", "fr_FR", "de_DE", "zh-TW", "zh"},
      {"C", "fr_FR", "de_DE", "", ""},
      {std::nullopt, "POSIX", "de_DE", "", ""},
      {std::nullopt, std::nullopt, "C.UTF-8", "", ""},
      {std::nullopt, std::nullopt, "pt", "pt", "pt"},
      {std::nullopt, std::nullopt, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcAll.value_or("-") + " " + c.lcMessages.value_or("-") + " " +
                 c.lang.value_or("-"));
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    const SystemLocaleDetector detector;
    EXPECT_EQ(detector.DetectLocale(), c.locale);
    EXPECT_EQ(detector.DetectLanguage(), c.language);
  }
}

}  // namespace
