/*
 * Checks which catalogue names are embedded and how a lookup treats a backslash path and an
 * unknown name.
 */
#include "as/plugin/resources/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(PluginAssetsTest, NamesTheTenCataloguesAndAcceptsBackslashes) {
  std::vector<std::string> names = as::plugin::resources::AssetNames();
  // Only the found names are sorted, so the locale list below must itself stay in byte order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  for (const char* locale : {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JA", "ko_KR", "pt_BR",
                             "zh_Hans", "zh_Hant"}) {
    expected.push_back(std::string("as/plugin/i18n/resources/") + locale + ".all.json");
  }
  EXPECT_EQ(names, expected);

  auto german = as::plugin::resources::Asset("as\\plugin\\i18n\\resources\\de_DE.all.json");
  ASSERT_TRUE(german) << german.error().Message();
  EXPECT_EQ(*german, *as::plugin::resources::Asset("as/plugin/i18n/resources/de_DE.all.json"));

  // The Japanese catalogue is embedded as ja_JA, so ja_JP misses, and the error repeats the
  // requested name.
  auto japanese = as::plugin::resources::Asset("as/plugin/i18n/resources/ja_JP.all.json");
  ASSERT_FALSE(japanese);
  EXPECT_EQ(japanese.error().Message(), "Asset as/plugin/i18n/resources/ja_JP.all.json not found");
}

}  // namespace
