/*
 * Checks which message catalogue is picked and what the plugin's and the SDK's translation
 * functions then return. A configured name is tried first, then the detected system locale and
 * language, then English. Init makes a translator for the choice and SetT binds it for T; the SDK
 * has its own SetT and does not follow what is bound for the plugin.
 */
#include <gtest/gtest.h>

#include <string>

#include "as/plugin/i18n/detection/detector.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/i18n/i18n.h"

namespace {

namespace i18n = as::plugin::i18n;

// Reports a fixed locale, and its language as the system detector would.
class FixedDetector : public i18n::detection::Detector {
 public:
  FixedDetector(std::string locale, std::string language)
      : locale_(std::move(locale)), language_(std::move(language)) {}
  std::string DetectLanguage() const override { return language_; }
  std::string DetectLocale() const override { return locale_; }

 private:
  std::string locale_;
  std::string language_;
};

i18n::LocaleSource configured(std::string locale) {
  // The name is captured by value because the returned source outlives the parameter.
  return [locale] { return locale; };
}

// Leaves both translation functions as a fresh process has them.
class LocaleChoiceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    i18n::ResetT();
    sdk::i18n::ResetT();
  }
};

TEST_F(LocaleChoiceTest, ChoosesFromTheHostLocaleElseTheSystem) {
  struct Case {
    std::string configured;
    std::string systemLocale;
    std::string systemLanguage;
    std::string chosen;
  };
  // Names need not match a catalogue exactly: ja_JP finds ja_JA and zh-TW finds zh_Hant. A known
  // language with another region takes a catalogue of that language, as de-AT takes de_DE. A
  // configured sv_SE matches nothing, so de-AT decides; with sv-SE as the system locale and
  // nothing configured, en_US is used.
  const Case cases[] = {
      {"fr_FR", "de-DE", "de", "fr_FR"},
      {"", "zh-TW", "zh", "zh_Hant"},
      {"", "zh-SG", "zh", "zh_Hans"},
      {"", "zh-MO", "zh", "zh_Hans"},  // no region match: the first zh catalogue
      {"", "en-GB", "en", "en_US"},
      {"", "pt-PT", "pt", "pt_BR"},
      {"", "ja-JP", "ja", "ja_JA"},
      {"", "de-AT", "de", "de_DE"},
      {"", "sv-SE", "sv", "en_US"},
      {"", "", "", "en_US"},
      {"", "ZH-hans", "zh", "zh_Hans"},  // compared ignoring case
      {"", "ko", "ko", "ko_KR"},
      // Configured names without a catalogue of their own are matched too.
      {"ja_JP", "de-DE", "de", "ja_JA"},
      {"en_us", "de-DE", "de", "en_US"},
      {"zh_TW", "", "", "zh_Hant"},
      {"it-IT.UTF-8", "", "", "it_IT"},
      {"sv_SE", "de-AT", "de", "de_DE"},  // nothing for sv: the system decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured + " / " + c.systemLocale);
    const FixedDetector detector(c.systemLocale, c.systemLanguage);
    EXPECT_EQ(i18n::ChooseLocale(configured(c.configured), detector), c.chosen);
  }
  // A null source counts as no configured locale.
  EXPECT_EQ(i18n::ChooseLocale(nullptr, FixedDetector("es-ES", "es")), "es_ES");
}

TEST_F(LocaleChoiceTest, InitBindsTheCatalogueOfTheChosenLocale) {
  struct Case {
    std::string configured;
    std::string tag;
    std::string selectTimezone;
  };
  const Case cases[] = {
      {"en_US", "en-us", "Select the timezone"},
      {"ja_JP", "ja-ja", "タイムゾーンを選択してください"},
      {"de_DE", "de-de", "Wählen Sie die Zeitzone aus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    const i18n::Translator t = i18n::Init(configured(c.configured), FixedDetector("", ""));
    EXPECT_EQ(t.Tag(), c.tag);
    EXPECT_EQ(t("Select the timezone"), c.selectTimezone);
  }
  const i18n::Translator english = i18n::Init(configured("en_US"), FixedDetector("", ""));
  // The key is looked up exactly as spelled, and English goes through its catalogue too, since a
  // key can differ from the text shown.
  EXPECT_EQ(english("instace(s)"), "instance(s)");
  EXPECT_EQ(english("HeapUsage"), "Heap utilization");
  EXPECT_EQ(english("Cannot find application '{{.AppName}}'.", {{"AppName", "demo"}}),
            "Cannot find application 'demo'.");
  // A key found nowhere comes back as it is, with its placeholder unfilled even though a value was
  // given.
  EXPECT_EQ(english("Not in any catalogue {{.AppName}}", {{"AppName", "demo"}}),
            "Not in any catalogue {{.AppName}}");
}

TEST_F(LocaleChoiceTest, HostLocaleFrenchMakesBothFunctionsFrench) {
  i18n::SetT(i18n::Init(configured("fr_FR"), FixedDetector("ja-JP", "ja")));
  // The SDK function is bound separately; binding only the plugin's would leave FAILED in English,
  // as the next test shows.
  sdk::i18n::SetT(sdk::i18n::Tfunc({"fr_FR"}));
  EXPECT_EQ(i18n::T("Select the timezone"), "Sélectionnez le fuseau horaire");
  EXPECT_EQ(sdk::i18n::T("FAILED"), "ÉCHEC");
}

TEST_F(LocaleChoiceTest, SystemLocaleLeavesTheSdkEnglish) {
  i18n::SetT(i18n::Init(configured(""), FixedDetector("zh-TW", "zh")));
  EXPECT_EQ(i18n::T("Select the timezone"), "請選擇時區");
  EXPECT_EQ(sdk::i18n::T("FAILED"), "FAILED");
}

}  // namespace
