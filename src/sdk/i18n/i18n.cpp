#include "sdk/i18n/i18n.h"

#include <map>
#include <utility>

#include "sdk/common/error.h"
#include "sdk/i18n/catalogue_store.h"
#include "sdk/i18n/language.h"
#include "sdk/i18n/translator.h"
#include "sdk/resources/assets.h"

namespace sdk::i18n {

namespace {

constexpr std::string_view kEnglishLocale = "en_US";
constexpr std::string_view kEnglishAsset = "i18n/resources/en_US.all.json";
constexpr std::string_view kCatalogueSuffix = ".all.json";

// Adds one SDK catalogue to the store, once per process.
void loadAsset(std::string_view assetName) {
  LoadCatalogue(assetName, &sdk::resources::Asset, &sdk::resources::Entries);
}

Translator english() {
  loadAsset(kEnglishAsset);
  return Translator(Catalogues(), TagOfLocale(kEnglishLocale));
}

// The locale of an asset name: "_" turned into "-" and lower-cased.
std::string normalizeLocale(std::string_view locale) { return TagOfLocale(locale); }

// The SDK's catalogues by normalised locale (en-us, ja-jp, zh-hans, ...),
// each with its asset name. Ordered, so a bare "zh" picks zh-hans.
std::map<std::string, std::string> supportedLocales() {
  std::map<std::string, std::string> supported;
  for (std::string& name : sdk::resources::AssetNames()) {
    std::string_view base = name;
    if (const std::size_t slash = base.find_last_of('/'); slash != std::string_view::npos) {
      base.remove_prefix(slash + 1);
    }
    if (base.ends_with(kCatalogueSuffix)) base.remove_suffix(kCatalogueSuffix.size());
    std::string locale = normalizeLocale(base);
    supported.emplace(std::move(locale), std::move(name));
  }
  return supported;
}

// zh-cn and zh-sg use the simplified script, zh-hk and zh-tw the traditional.
std::string chineseScript(std::string tag) {
  if (tag == "zh-cn" || tag == "zh-sg") return "zh-hans";
  if (tag == "zh-hk" || tag == "zh-tw") return "zh-hant";
  return tag;
}

Translator& current() {
  static Translator translator = english();
  return translator;
}

}  // namespace

Translator Tfunc(const std::vector<std::string>& locales) {
  Translator fallback = english();
  const std::map<std::string, std::string> supported = supportedLocales();
  for (const std::string& locale : locales) {
    if (locale.empty()) continue;
    if (locale == kEnglishLocale) return fallback;
    for (std::string tag : ParseLanguageTags(locale)) {
      tag = chineseScript(std::move(tag));
      // Prefixes at "-" boundaries, longest first: zh-hans, then zh.
      for (std::string_view prefix = tag; !prefix.empty();) {
        for (const auto& [name, asset] : supported) {
          if (name.starts_with(prefix)) {
            loadAsset(asset);
            return Translator(Catalogues(), name);
          }
        }
        const std::size_t dash = prefix.rfind('-');
        prefix = dash == std::string_view::npos ? std::string_view() : prefix.substr(0, dash);
      }
    }
  }
  return fallback;
}

void SetT(Translator translator) { current() = std::move(translator); }

void ResetT() { current() = english(); }

const Translator& CurrentT() { return current(); }

std::string T(std::string_view id) { return current()(id); }

std::string T(std::string_view id, const TemplateValues& values) { return current()(id, values); }

}  // namespace sdk::i18n
