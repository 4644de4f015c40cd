/*
 * Checks how a list of locales selects one of the SDK's catalogues and how the global T uses the
 * translator bound to it. Tfunc only returns a translator; SetT makes it current and ResetT goes
 * back to English. Because that binding is shared by the whole process, the fixture resets it
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/i18n/i18n.h"
#include "sdk/i18n/language.h"
#include "sdk/i18n/translator.h"

namespace {

// Restores the SDK's T to English around each test.
class TfuncTest : public ::testing::Test {
 protected:
  void SetUp() override { sdk::i18n::ResetT(); }
  void TearDown() override { sdk::i18n::ResetT(); }
};

TEST_F(TfuncTest, ChoosesTheSdkLanguage) {
  struct Case {
    std::vector<std::string> locales;
    std::string tag;
  };
  // Locales are tried in order. Blank ones and those without a catalogue are skipped, so {"",
  // "sv_SE", "it_IT"} reaches Italian, and English is the result when nothing matches. A region
  // without its own catalogue takes one of the same language, as pt_PT takes pt-br.
  const Case cases[] = {
      {{"zh_TW"}, "zh-hant"},
      {{"zh-HK"}, "zh-hant"},
      {{"zh_CN"}, "zh-hans"},
      {{"zh_SG"}, "zh-hans"},
      {{"zh"}, "zh-hans"},  // a bare zh takes the first Chinese catalogue
      {{"pt_PT"}, "pt-br"},
      {{"ja_JP"}, "ja-jp"},
      {{"fr_FR"}, "fr-fr"},
      {{"de_AT.UTF-8"}, "de-de"},
      {{"es"}, "es-es"},
      {{""}, "en-us"},
      {{"en_US"}, "en-us"},
      {{"en_GB"}, "en-us"},
      {{"sv_SE"}, "en-us"},
      {{"xx_YY"}, "en-us"},  // an unknown language
      {{"d"}, "en-us"},      // not a language, so not a prefix of de-de either
      {{}, "en-us"},
      {{"", "sv_SE", "it_IT"}, "it-it"},
      {{"en_US", "it_IT"}, "en-us"},  // en_US stops the search
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.locales));
    EXPECT_EQ(sdk::i18n::Tfunc(c.locales).Tag(), c.tag);
  }
}

TEST_F(TfuncTest, TIsEnglishUntilBoundAndResetsToEnglish) {
  EXPECT_EQ(sdk::i18n::T("FAILED"), "FAILED");
  sdk::i18n::SetT(sdk::i18n::Tfunc({"fr_FR"}));
  EXPECT_EQ(sdk::i18n::T("FAILED"), "ÉCHEC");
  // The id doubles as the English text, and its placeholder is filled after the translation has
  // been found.
  EXPECT_EQ(sdk::i18n::T("Please enter a number between 1 to {{.Count}}.", {{"Count", 3}}),
            "Entrez un nombre compris entre 1 et 3.");
  sdk::i18n::SetT(sdk::i18n::Tfunc({"ja_JP"}));
  EXPECT_EQ(sdk::i18n::T("FAILED"), "失敗");
  sdk::i18n::ResetT();
  EXPECT_EQ(sdk::i18n::CurrentT().Tag(), "en-us");
  EXPECT_EQ(sdk::i18n::T("Please enter a number between 1 to {{.Count}}.", {{"Count", 3}}),
            "Please enter a number between 1 to 3.");
}

TEST(LanguageTagsTest, ReadsKnownLanguagesOnly) {
  using Tags = std::vector<std::string>;
  // Parsing only normalises the tag: pt-pt stays as it is here, although Tfunc then settles on
  // pt-br.
  EXPECT_EQ(sdk::i18n::ParseLanguageTags("pt_PT"), Tags{"pt-pt"});
  // The quality weight is dropped. The extra parentheses keep the macro from splitting its
  // arguments at the comma inside the braces.
  EXPECT_EQ(sdk::i18n::ParseLanguageTags("de-AT, fr;q=0.8"), (Tags{"de-at", "fr"}));
  EXPECT_EQ(sdk::i18n::ParseLanguageTags("xx_YY"), Tags{});
  EXPECT_EQ(sdk::i18n::ParseLanguageTags(""), Tags{});
}

}  // namespace
