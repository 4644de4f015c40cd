/*
 * Chooses the plug-in's locale, loads its catalogue and keeps one process-wide translator, which T
 * and LanguageTag read. Init runs ChooseLocale, loadFromAsset and the Translator constructor in
 * that order, and InitT stores the result in current(). If T is used first, bound() binds it from
 * the operating system's locale alone. SetT and ResetT replace or drop the same translator, so
 * they affect every later translation.
 */
#include "as/plugin/i18n/i18n.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "as/plugin/i18n/detection/system_locale_detector.h"
#include "as/plugin/resources/assets.h"
#include "sdk/common/error.h"
#include "sdk/common/strings.h"
#include "sdk/i18n/catalogue_store.h"
#include "sdk/tarvenn/configuration/core_config.h"

namespace as::plugin::i18n {

namespace {

// Replaces the first "-", and only the first, by "_", then lower-cases.
std::string normalizeLocale(std::string_view locale) {
  std::string normalized(locale);
  // A second dash stays: "zh-Hans-CN" becomes "zh_hans-cn", which equals no supported name and is
  // left to the language match.
  if (const std::size_t dash = normalized.find('-'); dash != std::string::npos) {
    normalized[dash] = '_';
  }
  return sdk::common::LowerAscii(normalized);
}

bool isSupported(std::string_view locale) {
  for (std::string_view supported : kSupportedLocales) {
    if (supported == locale) return true;
  }
  return false;
}

// The locale that `locale` and its language stand for, or empty.
std::string matchLocale(std::string_view locale) {
  std::string match = SupportedLocale(locale);
  // For "de-AT" the full name "de_at" matches nothing, then the language "de" gives de_DE.
  if (match.empty()) match = DefaultLocaleForLang(detection::LanguageOfLocale(locale));
  return match;
}

// Adds the plug-in catalogue of `locale` to the store, once per process.
void loadFromAsset(std::string_view locale) {
  const std::string fileName = std::string(locale) + ".all.json";
  const std::string assetName =
      (std::filesystem::path("as") / "plugin" / "i18n" / "resources" / fileName).string();
  sdk::i18n::LoadCatalogue(assetName, &resources::Asset, &resources::Entries);
}

std::optional<Translator>& current() {
  static std::optional<Translator> translator;
  return translator;
}

const Translator& bound() {
  // The null source skips the host's configuration. The returned reference points into current(),
  // so InitT, SetT and ResetT change or end what it refers to.
  if (!current()) InitT(nullptr);
  return *current();
}

}  // namespace

std::string SupportedLocale(std::string_view locale) {
  const std::string normalized = normalizeLocale(locale);
  for (std::string_view supported : kSupportedLocales) {
    // `normalized` is lower case while the supported names hold capitals, so an exact comparison
    // would miss "de_de" against "de_DE".
    if (sdk::common::EqualIgnoringAsciiCase(normalized, supported)) return std::string(supported);
  }
  if (normalized == "zh_cn" || normalized == "zh_sg") return "zh_Hans";
  if (normalized == "zh_hk" || normalized == "zh_tw") return "zh_Hant";
  return {};
}

std::string DefaultLocaleForLang(std::string_view language) {
  const std::string lowered = sdk::common::LowerAscii(language);
  // Only two letters can equal the prefix compared below; an empty language ends here too.
  if (lowered.size() != 2) return {};
  for (std::string_view supported : kSupportedLocales) {
    // The first hit wins, so "zh" gives zh_Hans because it is listed before zh_Hant.
    if (supported.substr(0, 2) == lowered) return std::string(supported);
  }
  return {};
}

std::string ChooseLocale(const LocaleSource& configuredLocale,
                         const detection::Detector& detector) {
  // A configured name without a catalogue of its own (ja_JP, en_us) goes
  // through the same matching as a detected one instead of failing to load.
  const std::string configured = configuredLocale ? configuredLocale() : std::string();
  if (!configured.empty()) {
    if (isSupported(configured)) return configured;
    if (std::string match = matchLocale(configured); !match.empty()) return match;
  }
  // Reached also when a configured name matched nothing. An undetected locale and language are
  // both empty, match nothing and end at en_US.
  std::string match = SupportedLocale(detector.DetectLocale());
  if (match.empty()) match = DefaultLocaleForLang(detector.DetectLanguage());
  if (match.empty()) match = "en_US";
  return match;
}

Translator Init(const LocaleSource& configuredLocale, const detection::Detector& detector) {
  const std::string locale = ChooseLocale(configuredLocale, detector);
  loadFromAsset(locale);
  return Translator(sdk::i18n::Catalogues(), sdk::i18n::TagOfLocale(locale));
}

Translator Init(const sdk::tarvenn::configuration::ReadWriter& repository,
                const detection::Detector& detector) {
  // Capturing by reference is enough: ChooseLocale calls the source before Init returns, and
  // nothing keeps it.
  return Init([&repository] { return repository.Locale(); }, detector);
}

void InitT() {
  // An unreadable host configuration names no locale: its errors are ignored.
  const std::unique_ptr<sdk::tarvenn::configuration::ReadWriter> repository =
      sdk::tarvenn::configuration::NewCoreConfig([](const sdk::common::Error&) {});
  current() = Init(*repository, detection::SystemLocaleDetector());
}

void InitT(const LocaleSource& configuredLocale) {
  current() = Init(configuredLocale, detection::SystemLocaleDetector());
}

const std::string& LanguageTag() { return bound().Tag(); }

void SetT(Translator translator) { current() = std::move(translator); }

void ResetT() { current().reset(); }

std::string T(std::string_view id) { return bound()(id); }

std::string T(std::string_view id, const TemplateValues& values) { return bound()(id, values); }

}  // namespace as::plugin::i18n
