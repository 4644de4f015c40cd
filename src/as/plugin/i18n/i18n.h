#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sdk/i18n/i18n.h"
#include "sdk/i18n/translator.h"

namespace as::plugin::i18n {

namespace detection {
class Detector;
}

}  // namespace as::plugin::i18n

namespace sdk::tarvenn::configuration {
class ReadWriter;
}

namespace as::plugin::i18n {

using sdk::i18n::TemplateValue;
using sdk::i18n::TemplateValues;
using sdk::i18n::Translator;

// The plug-in's translation function, bound at start-up (InitT) to the
// host's locale or the operating system's. Used before InitT, it binds
// itself to the operating system's locale without reading the host's files.
std::string T(std::string_view id);
std::string T(std::string_view id, const TemplateValues& values);

// The language tag of the catalogue T is bound to ("de-de", "zh-hans").
const std::string& LanguageTag();

// Returns the locale configured in the host's core configuration ("Locale"),
// or "" when none is set or the file cannot be read.
using LocaleSource = std::function<std::string()>;

// The plug-in's ten catalogue locales, in the order that decides the
// language fallback.
inline constexpr std::string_view kSupportedLocales[] = {
    "de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JA", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};

// Chooses the plug-in's locale: the configured one (from `configuredLocale`,
// which may be empty) when it names one of the ten catalogues exactly; else
// the configured name, then the detector's locale, matched by
// SupportedLocale, then their language by DefaultLocaleForLang; else en_US.
std::string ChooseLocale(const LocaleSource& configuredLocale, const detection::Detector& detector);

// ChooseLocale, then loads that catalogue and returns a function bound to it.
// Throws sdk::common::Abort only when the embedded catalogue is damaged.
Translator Init(const LocaleSource& configuredLocale, const detection::Detector& detector);

// Init with the Locale setting of the host's core configuration.
Translator Init(const sdk::tarvenn::configuration::ReadWriter& repository,
                const detection::Detector& detector);

// Start-up: T = Init(repository over the host's core configuration file with
// every error ignored, SystemLocaleDetector). Main calls it before anything
// is translated.
void InitT();

// T = Init(configuredLocale, SystemLocaleDetector).
void InitT(const LocaleSource& configuredLocale);

// Replaces the plug-in's T (for tests).
void SetT(Translator translator);

// Forgets the plug-in's T, so the next use binds it again from the operating
// system's locale (for tests).
void ResetT();

// The supported name that `locale` stands for: after replacing the first
// "-" by "_" and lower-casing, one of the ten equal ignoring case, or
// zh_Hans for zh_cn and zh_sg, zh_Hant for zh_hk and zh_tw. Empty if none.
std::string SupportedLocale(std::string_view locale);

// The first supported name (in the order above) whose language is the
// two-letter `language`, compared ignoring case. Empty if none.
std::string DefaultLocaleForLang(std::string_view language);

}  // namespace as::plugin::i18n
