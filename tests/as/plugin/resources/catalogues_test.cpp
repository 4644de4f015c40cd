// Checks every embedded catalogue of both stores: the file format, the id
// sets, the placeholders and line breaks, and that translations translate.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "as/plugin/i18n/migration_link.h"
#include "as/plugin/resources/assets.h"
#include "sdk/common/error.h"
#include "sdk/i18n/catalogue_store.h"
#include "sdk/resources/assets.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using ReadAsset = sdk::common::Result<std::string> (*)(std::string_view);

struct Store {
  std::string label;
  ReadAsset read;
  std::string prefix;     // asset name prefix
  std::string sourceDir;  // where the catalogue files live in the tree
  std::vector<std::string> locales;
  std::size_t entryCount;
};

const std::vector<Store>& stores() {
  static const std::vector<Store> kStores = {
      {"plug-in",
       &as::plugin::resources::Asset,
       "as/plugin/i18n/resources/",
       "src/as/plugin/resources/i18n/",
       {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JA", "ko_KR", "pt_BR", "zh_Hans",
        "zh_Hant"},
       172},
      {"SDK",
       &sdk::resources::Asset,
       "i18n/resources/",
       "src/sdk/resources/i18n/",
       {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JP", "ko_KR", "pt_BR", "zh_Hans",
        "zh_Hant"},
       20},
  };
  return kStores;
}

// The catalogue as entries in file order; records a failure and returns
// nothing when the bytes are not an array of {"id", "translation"} texts.
std::optional<Entries> parseCatalogue(const std::string& bytes) {
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (document.is_discarded() || !document.is_array()) {
    ADD_FAILURE() << "not a JSON array";
    return std::nullopt;
  }
  Entries entries;
  for (const nlohmann::json& entry : document) {
    if (!entry.is_object() || entry.size() != 2 || !entry.contains("id") ||
        !entry.contains("translation") || !entry["id"].is_string() ||
        !entry["translation"].is_string()) {
      ADD_FAILURE() << "malformed entry " << entry.dump();
      return std::nullopt;
    }
    entries.emplace_back(entry["id"], entry["translation"]);
  }
  return entries;
}

std::vector<std::string> placeholders(const std::string& text) {
  static const std::regex kPlaceholder(R"(\{\{\.[A-Za-z_][A-Za-z0-9_]*\}\})");
  std::vector<std::string> found(std::sregex_token_iterator(text.begin(), text.end(), kPlaceholder),
                                 std::sregex_token_iterator());
  std::sort(found.begin(), found.end());
  return found;
}

// Where the line breaks sit: their count and whether the text starts or
// ends with one.
std::tuple<long, bool, bool> lineBreaks(const std::string& text) {
  return {std::count(text.begin(), text.end(), '\n'), text.starts_with('\n'), text.ends_with('\n')};
}

// A text that may read the same in every language: no word of three or
// more letters outside its placeholders (formats such as "(<={{.Top}})"),
// or the universal "OK".
bool mayStayEnglish(const std::string& id) {
  if (id == "OK") return true;
  const std::string words = std::regex_replace(id, std::regex(R"(\{\{\.\w+\}\})"), "");
  return !std::regex_search(words, std::regex("[A-Za-z]{3,}"));
}

std::string readSourceFile(const std::string& relative) {
  std::ifstream in(std::string(AS_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CataloguesTest, EveryCatalogueIsCompleteConsistentAndTranslated) {
  const std::map<std::string, std::string> englishExceptions = {
      {"Default minimum instance count(>=1)", "Default minimum instance Count(>=1)"},
      {"HeapUsage", "Heap utilization"},
      {"Recurring Schedule(s)", "Recurring Schedule(s):"},
      {"instace(s)", "instance(s)"},
  };
  for (const Store& store : stores()) {
    SCOPED_TRACE(store.label);
    std::map<std::string, Entries> catalogues;
    for (const std::string& locale : store.locales) {
      SCOPED_TRACE(locale);
      const std::string name = store.prefix + locale + ".all.json";
      sdk::common::Result<std::string> bytes = store.read(name);
      if (!bytes) {
        ADD_FAILURE() << "missing catalogue: " << bytes.error().Message();
        continue;
      }
      // What the executable carries is the file of the source tree, byte for byte.
      EXPECT_EQ(*bytes, readSourceFile(store.sourceDir + locale + ".all.json"));
      sdk::i18n::CatalogueStore parsed;
      EXPECT_EQ(parsed.Add(name, *bytes), std::nullopt);
      if (std::optional<Entries> entries = parseCatalogue(*bytes)) {
        catalogues[locale] = std::move(*entries);
      }
    }

    ASSERT_TRUE(catalogues.contains("en_US"));
    const Entries& english = catalogues["en_US"];
    for (const auto& [locale, entries] : catalogues) {
      SCOPED_TRACE(locale);
      EXPECT_EQ(entries.size(), store.entryCount);
      std::vector<std::string> ids;
      for (const auto& entry : entries) ids.push_back(entry.first);
      EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end())
          << "ids not strictly sorted by bytes";
      std::vector<std::string> englishIds;
      for (const auto& entry : english) englishIds.push_back(entry.first);
      EXPECT_EQ(ids, englishIds);

      int unchanged = 0;
      for (const auto& [id, translation] : entries) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(translation.empty());
        EXPECT_EQ(placeholders(translation), placeholders(id));
        EXPECT_EQ(lineBreaks(translation), lineBreaks(id));
        if (locale == "en_US") {
          const auto exception = englishExceptions.find(id);
          const bool isPluginStore = store.entryCount == 172;
          EXPECT_EQ(translation,
                    isPluginStore && exception != englishExceptions.end() ? exception->second : id);
        } else if (translation == id) {
          ++unchanged;
          EXPECT_TRUE(mayStayEnglish(id)) << "left in English";
        }
      }
      EXPECT_LE(unchanged, 6);
    }
    if (store.entryCount == 172) {
      EXPECT_TRUE(std::ranges::any_of(english, [](const auto& entry) {
        return entry.first == as::plugin::i18n::NamespaceDescriptionId();
      })) << "the namespace description does not carry the migration link";
    }
  }
}

}  // namespace
