// Checks every embedded catalogue of both stores: the file format, the id
// sets, and per entry what a translator can break: the placeholders and
// printf verbs the code fills in, the line breaks and blanks the code builds
// around the text, the punctuation of Chinese and Japanese, and the terms
// the glossary (src/as/plugin/resources/i18n/GLOSSARY.md) retired.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/migration_link.h"
#include "as/plugin/i18n/sentence.h"
#include "as/plugin/resources/assets.h"
#include "sdk/common/error.h"
#include "sdk/i18n/catalogue_store.h"
#include "sdk/i18n/translator.h"
#include "sdk/resources/assets.h"
#include "sdk/resources/embedded_catalogue.h"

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

// The plug-in's own ids beyond the fixed set: the unit texts, the two
// percentage questions of policy-create, the time forms a time flag takes
// and the recurring schedule without a day.
const std::set<std::string> kPluginAdditions = {
    " ms",
    "Failed to save policy file '{{.FileName}}'. Error: {{.ErrorMessage}}",
    "Number of instance percentage to increase per scaling out",
    "Number of instance percentage to reduce per scaling in",
    "The number of application instances is limited from {{.MinCount}} to {{.MaxCount}} during "
    "{{.StartTime}} ~ {{.EndTime}} on no day of the week.",
    "Unrecognized date time input: {{.input}}\nSupported formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, "
    "yyyy-MM-ddTHH:mm:ss+/-hh:mm, yyyy-MM-ddTHH:mm:ssZ, each also with fractional seconds (ss.SSS)",
    "instance(s)",
    "percent",
};

// The SDK's ids beyond the fixed set: the complaint about an overlong answer.
const std::set<std::string> kSdkAdditions = {
    "Incorrect input. The answer is longer than 64 KiB. Please try again.",
};

const std::vector<Store>& stores() {
  static const std::vector<Store> kStores = {
      {"plug-in",
       &as::plugin::resources::Asset,
       "as/plugin/i18n/resources/",
       "src/as/plugin/resources/i18n/",
       {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JA", "ko_KR", "pt_BR", "zh_Hans",
        "zh_Hant"},
       172 + kPluginAdditions.size()},
      {"SDK",
       &sdk::resources::Asset,
       "i18n/resources/",
       "src/sdk/resources/i18n/",
       {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JP", "ko_KR", "pt_BR", "zh_Hans",
        "zh_Hant"},
       20 + kSdkAdditions.size()},
  };
  return kStores;
}

bool isPluginStore(const Store& store) { return store.label == "plug-in"; }

// Chinese and Japanese write their punctuation full width, and a full-width
// colon may stand for ": " at the end of a text.
bool writesFullWidth(std::string_view locale) {
  return locale.starts_with("ja_") || locale.starts_with("zh_");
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

std::string readSourceFile(const std::string& relative) {
  std::ifstream in(std::string(AS_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every catalogue of `store` by locale, read from the executable's assets.
// The assets must be the files of the source tree, byte for byte, and parse
// as catalogues.
std::map<std::string, Entries> loadCatalogues(const Store& store) {
  std::map<std::string, Entries> catalogues;
  for (const std::string& locale : store.locales) {
    SCOPED_TRACE(locale);
    const std::string name = store.prefix + locale + ".all.json";
    sdk::common::Result<std::string> bytes = store.read(name);
    if (!bytes) {
      ADD_FAILURE() << "missing catalogue: " << bytes.error().Message();
      continue;
    }
    EXPECT_EQ(*bytes, readSourceFile(store.sourceDir + locale + ".all.json"));
    sdk::i18n::CatalogueStore parsed;
    EXPECT_EQ(parsed.Add(name, *bytes), std::nullopt);
    if (std::optional<Entries> entries = parseCatalogue(*bytes)) {
      catalogues[locale] = std::move(*entries);
    }
  }
  return catalogues;
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found(std::sregex_token_iterator(text.begin(), text.end(), pattern),
                                 std::sregex_token_iterator());
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> placeholders(const std::string& text) {
  static const std::regex kPlaceholder(R"(\{\{\.[A-Za-z_][A-Za-z0-9_]*\}\})");
  return matches(text, kPlaceholder);
}

// printf verbs, should a text ever reach a formatting function: "%s", "%d",
// "% d" (a blank is a flag), "%%" and the like.
std::vector<std::string> printfVerbs(const std::string& text) {
  static const std::regex kVerb(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[A-Za-z%])");
  return matches(text, kVerb);
}

std::size_t leadingLineBreaks(std::string_view text) {
  return std::min(text.find_first_not_of('\n'), text.size());
}

// A text that may read the same in every language: no word of three or
// more letters outside its placeholders (formats such as "(<={{.Top}})"),
// or the universal "OK".
bool mayStayEnglish(const std::string& id) {
  if (id == "OK") return true;
  const std::string words = std::regex_replace(id, std::regex(R"(\{\{\.\w+\}\})"), "");
  return !std::regex_search(words, std::regex("[A-Za-z]{3,}"));
}

// The code points of a UTF-8 text.
std::u32string codePoints(std::string_view text) {
  std::u32string result;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    result.push_back(value);
    i += length;
  }
  return result;
}

// Han, kana and the full-width punctuation written with them.
bool isChineseOrJapanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFF60);
}

bool isFullWidthPunctuation(char32_t c) {
  return c == U'，' || c == U'。' || c == U'：' || c == U'？' || c == U'（' || c == U'）' ||
         c == U'、';
}

// What breaks the punctuation rules of the glossary for Chinese and
// Japanese, described; empty when nothing does.
std::vector<std::string> fullWidthFaults(const std::string& translation) {
  const std::u32string text = codePoints(translation);
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'(' || c == U'?' || c == U':' || c == U',') {
      std::size_t before = i;
      while (before > 0 && text[before - 1] == U' ') --before;
      // Texts that open with a bracket follow a question written in CJK.
      const bool opensText = c == U'(' && before == 0;
      if (opensText || (before > 0 && isChineseOrJapanese(text[before - 1]))) {
        faults.push_back(std::string("ASCII '") + static_cast<char>(c) + "' after CJK text");
      }
    }
    if (isFullWidthPunctuation(c) &&
        ((i > 0 && text[i - 1] == U' ') || (i + 1 < text.size() && text[i + 1] == U' '))) {
      faults.push_back("blank beside full-width punctuation");
    }
  }
  return faults;
}

TEST(CataloguesTest, EveryCatalogueIsCompleteAndConsistent) {
  const std::map<std::string, std::string> englishExceptions = {
      {"Default minimum instance count(>=1)", "Default minimum instance Count(>=1)"},
      {"HeapUsage", "Heap utilization"},
      {"Recurring Schedule(s)", "Recurring Schedule(s):"},
      {"instace(s)", "instance(s)"},
  };
  for (const Store& store : stores()) {
    SCOPED_TRACE(store.label);
    std::map<std::string, Entries> catalogues = loadCatalogues(store);
    ASSERT_TRUE(catalogues.contains("en_US"));
    std::vector<std::string> englishIds;
    for (const auto& [id, translation] : catalogues["en_US"]) {
      SCOPED_TRACE(id);
      englishIds.push_back(id);
      const auto exception = englishExceptions.find(id);
      EXPECT_EQ(translation, isPluginStore(store) && exception != englishExceptions.end()
                                 ? exception->second
                                 : id);
    }
    if (isPluginStore(store)) {
      for (const std::string& addition : kPluginAdditions) {
        EXPECT_TRUE(std::ranges::binary_search(englishIds, addition)) << addition;
      }
      EXPECT_TRUE(
          std::ranges::binary_search(englishIds, as::plugin::i18n::NamespaceDescriptionId()))
          << "the namespace description does not carry the migration link";
    } else {
      for (const std::string& addition : kSdkAdditions) {
        EXPECT_TRUE(std::ranges::binary_search(englishIds, addition)) << addition;
      }
    }
    for (const auto& [locale, entries] : catalogues) {
      SCOPED_TRACE(locale);
      EXPECT_EQ(entries.size(), store.entryCount);
      std::vector<std::string> ids;
      for (const auto& entry : entries) ids.push_back(entry.first);
      EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end())
          << "ids not strictly sorted by bytes";
      EXPECT_EQ(ids, englishIds);
    }
  }
}

// The English catalogues are also embedded as the build read them, and that
// is what the translation functions load: the same entries as their assets,
// and every id translates alike, its placeholders filled or not.
TEST(CataloguesTest, EnglishAsTheBuildReadItTranslatesAsItsAsset) {
  using ReadEntries =
      std::optional<std::vector<sdk::resources::CatalogueEntry>> (*)(std::string_view);
  const std::pair<std::string, ReadEntries> readers[] = {
      {"plug-in", &as::plugin::resources::Entries},
      {"SDK", &sdk::resources::Entries},
  };
  for (const Store& store : stores()) {
    SCOPED_TRACE(store.label);
    const std::string name = store.prefix + "en_US.all.json";
    const auto reader =
        std::ranges::find(readers, store.label, &std::pair<std::string, ReadEntries>::first);
    ASSERT_NE(reader, std::end(readers));
    const auto held = reader->second(name);
    ASSERT_TRUE(held);
    const sdk::common::Result<std::string> bytes = store.read(name);
    ASSERT_TRUE(bytes);
    const std::optional<Entries> parsed = parseCatalogue(*bytes);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(held->size(), parsed->size());
    for (std::size_t i = 0; i < held->size(); ++i) {
      EXPECT_EQ((*held)[i].id, (*parsed)[i].first);
      EXPECT_EQ((*held)[i].translation, (*parsed)[i].second);
    }

    sdk::i18n::CatalogueStore fromAsset;
    ASSERT_FALSE(fromAsset.Add(name, *bytes));
    sdk::i18n::CatalogueStore fromBuild;
    fromBuild.Add(name, *held);
    const sdk::i18n::Translator viaAsset(fromAsset, "en-us");
    const sdk::i18n::Translator viaBuild(fromBuild, "en-us");
    EXPECT_EQ(fromBuild.Size("en-us"), fromAsset.Size("en-us"));
    for (const auto& [id, translation] : *parsed) {
      SCOPED_TRACE(id);
      sdk::i18n::TemplateValues values;
      for (std::string placeholder : placeholders(id)) {
        values.emplace(placeholder.substr(3, placeholder.size() - 5), "<" + placeholder + ">");
      }
      EXPECT_EQ(viaBuild(id), viaAsset(id));
      EXPECT_EQ(viaBuild(id, values), viaAsset(id, values));
      EXPECT_EQ(viaBuild(id, {{"Other", std::int64_t{7}}}),
                viaAsset(id, {{"Other", std::int64_t{7}}}));
    }
  }
}

TEST(CataloguesTest, TranslationsKeepWhatTheCodeFillsInAndBuildsAround) {
  for (const Store& store : stores()) {
    SCOPED_TRACE(store.label);
    for (const auto& [locale, entries] : loadCatalogues(store)) {
      SCOPED_TRACE(locale);
      for (const auto& [id, translation] : entries) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(translation.empty());
        EXPECT_EQ(placeholders(translation), placeholders(id));
        EXPECT_EQ(printfVerbs(translation), printfVerbs(id));
        EXPECT_EQ(std::ranges::count(translation, '\n'), std::ranges::count(id, '\n'));
        EXPECT_EQ(leadingLineBreaks(translation), leadingLineBreaks(id));
        EXPECT_EQ(translation.ends_with('\n'), id.ends_with('\n'));
        // A unit written after a number keeps the blank before it.
        if (id.starts_with(' ')) {
          EXPECT_TRUE(translation.starts_with(' ')) << translation;
        }
        // A text that the code continues (with a host name, a token, a
        // reason) keeps its trailing blank, or ends in a full-width colon.
        if (id.ends_with(' ')) {
          EXPECT_TRUE(translation.ends_with(' ') ||
                      (writesFullWidth(locale) && translation.ends_with("：")))
              << translation;
        } else {
          EXPECT_FALSE(translation.ends_with(' ')) << translation;
        }
      }
    }
  }
}

TEST(CataloguesTest, ChineseAndJapaneseWritePunctuationFullWidth) {
  for (const Store& store : stores()) {
    SCOPED_TRACE(store.label);
    for (const auto& [locale, entries] : loadCatalogues(store)) {
      if (!writesFullWidth(locale)) continue;
      SCOPED_TRACE(locale);
      for (const auto& [id, translation] : entries) {
        SCOPED_TRACE(id);
        EXPECT_EQ(fullWidthFaults(translation), std::vector<std::string>()) << translation;
      }
    }
  }
}

TEST(CataloguesTest, FullWidthRulesCatchWhatTheyDescribe) {
  struct Case {
    std::string text;
    bool faulty;
  };
  const Case cases[] = {
      {"统计窗口秒数", false},
      {"（[{{.Bottom}}...{{.Top}}]{{.Unit}}，默认值：{{.DefaultValue}}{{.Unit}}）", false},
      {"请输入 'y'、'n'、'yes' 或 'no'。", false},
      {"输入无效。应为 '1,3,4...' 格式。", false},
      {"统计窗口(秒)", true},                         // ASCII bracket after Han
      {"([{{.Bottom}}...{{.Top}}]{{.Unit}})", true},  // opens after a CJK question
      {"是否要设置计划?(y/n)", true},
      {"スケジュール: {{.TimeZone}}", true},
      {"无效的认证令牌： ", true},  // full-width colon and a blank
      {"メトリック・タイプ (CPU)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(!fullWidthFaults(c.text).empty(), c.faulty);
  }
}

// The translation of `id` in `entries`; empty when there is none.
std::string translationOf(const Entries& entries, std::string_view id) {
  for (const auto& [entryId, translation] : entries) {
    if (entryId == id) return translation;
  }
  return "";
}

std::size_t occurrences(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

TEST(CataloguesTest, ScheduleHeadingsOfPolicyShowReadAlike) {
  const Store& plugin = stores().front();
  ASSERT_TRUE(isPluginStore(plugin));
  for (const auto& [locale, entries] : loadCatalogues(plugin)) {
    // The English texts are fixed: "Recurring Schedule(s):" above "Specific
    // Date(s)" without a colon.
    if (locale == "en_US") continue;
    SCOPED_TRACE(locale);
    // The two headings stand one above the other and end alike.
    for (const std::string_view heading : {"Recurring Schedule(s)", "Specific Date(s)"}) {
      const std::string translation = translationOf(entries, heading);
      EXPECT_TRUE(translation.ends_with(":") || translation.ends_with("：")) << translation;
    }
    // The time-zone label brings its own brackets ("(GMT +01:00)
    // Europe/London") and is never bracketed again.
    const std::string zone = translationOf(entries, "Schedule(s) in {{.TimeZone}}:");
    const std::string_view before = std::string_view(zone).substr(0, zone.find("{{.TimeZone}}"));
    EXPECT_EQ(occurrences(before, "(") + occurrences(before, "（"),
              occurrences(before, ")") + occurrences(before, "）"))
        << zone;
  }
}

// The blanks between each count placeholder of `text` and the unit word
// that follows it (a word begins with a letter, not with punctuation, a
// digit or another placeholder), for every such placeholder.
std::vector<std::size_t> blanksBeforeUnits(const std::string& text) {
  std::vector<std::size_t> found;
  for (const std::string_view name : {"{{.BreachDuration}}", "{{.Gap}}", "{{.Threshold}}"}) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const std::size_t start = at + name.size();
      const std::size_t word = text.find_first_not_of(' ', start);
      if (word == std::string::npos) continue;
      const char32_t first = codePoints(std::string_view(text).substr(word, 4)).front();
      const bool letter = first < 0x80 ? std::isalpha(static_cast<int>(first)) != 0
                                       : !isFullWidthPunctuation(first);
      if (letter) found.push_back(word - start);
    }
  }
  return found;
}

TEST(CataloguesTest, UnitsFollowTheirNumbersAsEachLanguageWritesThem) {
  const Store& plugin = stores().front();
  ASSERT_TRUE(isPluginStore(plugin));
  // What the code writes after a number, in each language.
  const std::map<std::string, std::pair<std::string, std::string>> examples = {
      {"de_DE", {"300 Sekunden", "1 Instanz(en)"}}, {"en_US", {"300 seconds", "1 instance(s)"}},
      {"ja_JA", {"300 秒", "1 インスタンス"}},      {"ko_KR", {"300초", "1개"}},
      {"zh_Hans", {"300 秒", "1 个实例"}},
  };
  for (const auto& [locale, entries] : loadCatalogues(plugin)) {
    SCOPED_TRACE(locale);
    // The glossary's rule: Korean attaches units to their numbers.
    const bool attached = locale == "ko_KR";
    EXPECT_EQ(as::plugin::i18n::AttachesUnits(sdk::i18n::TagOfLocale(locale)), attached);

    const std::string name = plugin.prefix + locale + ".all.json";
    const sdk::common::Result<std::string> bytes = plugin.read(name);
    ASSERT_TRUE(bytes);
    sdk::i18n::CatalogueStore store;
    ASSERT_FALSE(store.Add(name, *bytes));
    as::plugin::i18n::SetT(sdk::i18n::Translator(store, sdk::i18n::TagOfLocale(locale)));
    using as::plugin::i18n::T;
    using as::plugin::i18n::UnitAfterNumber;
    for (const char* unit : {" requests/s", " ms", " seconds", "instance(s)", "seconds"}) {
      SCOPED_TRACE(unit);
      const std::string written = UnitAfterNumber(T(unit));
      ASSERT_FALSE(written.empty());
      EXPECT_EQ(written.find_first_not_of(' '), attached ? 0u : 1u) << written;
    }
    EXPECT_EQ(UnitAfterNumber("%"), "%");
    if (const auto example = examples.find(locale); example != examples.end()) {
      EXPECT_EQ("300" + UnitAfterNumber(T("seconds")), example->second.first);
      EXPECT_EQ("1" + UnitAfterNumber(T("instance(s)")), example->second.second);
    }
    as::plugin::i18n::ResetT();

    // The translations that write a unit after a number do alike.
    for (const auto& [id, translation] : entries) {
      SCOPED_TRACE(id);
      for (const std::size_t blanks : blanksBeforeUnits(translation)) {
        EXPECT_EQ(blanks, attached ? 0u : 1u) << translation;
      }
    }
  }
}

TEST(CataloguesTest, TranslationsTranslateWithTheGlossaryTerms) {
  // Entries that read the same as the English id in that language.
  const std::set<std::pair<std::string, std::string>> sameAsEnglish = {
      {"de_DE", "Status"},
      {"fr_FR", "Description"},
      {"fr_FR", "instance(s)"},
  };
  // Terms the glossary replaced; none may come back.
  const std::map<std::string, std::vector<std::string>> retiredTerms = {
      {"de_DE", {"hat jetzt"}},
      {"fr_FR", {"Code de statut", "code de statut", "a maintenant"}},
      {"it_IT", {"violazione", "istanza/e", "è ora"}},
      {"es_ES", {"incumplimiento", "dígitos únicos", "tiene ahora"}},
      {"pt_BR", {"violação", "dígitos únicos", "cruzamento", "operar a"}},
      {"ja_JA", {"状況コード", "ポリシー・トリガー", "が次の値より", "タイム・スタンプ"}},
      {"ja_JP", {"状況コード", "入力から読み取れ"}},
      {"ko_KR", {"정책 트리거", "다음보다", "새로 고칠", "조작하기", "트리거"}},
      {"zh_Hans", {"重复计划", "策略触发器", "标志", "越界"}},
      {"zh_Hant",
       {"驗證記號", "鑑別", "經歷時間", "配置", "原則觸發程序", "傾出", "旗標", "度量", "越界"}},
  };
  for (const Store& store : stores()) {
    SCOPED_TRACE(store.label);
    for (const auto& [locale, entries] : loadCatalogues(store)) {
      if (locale == "en_US") continue;
      SCOPED_TRACE(locale);
      const auto retired = retiredTerms.find(locale);
      for (const auto& [id, translation] : entries) {
        SCOPED_TRACE(id);
        if (translation == id && !sameAsEnglish.contains({locale, id})) {
          EXPECT_TRUE(mayStayEnglish(id)) << "left in English";
        }
        if (retired == retiredTerms.end()) continue;
        for (const std::string& term : retired->second) {
          EXPECT_EQ(translation.find(term), std::string::npos) << term;
        }
      }
    }
  }
}

}  // namespace
