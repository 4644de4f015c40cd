/*
 * Derives locale and language from the POSIX environment variables, reading them again on each
 * call. With LANG=pt_BR.UTF-8 alone, DetectLocale gives "pt-BR" and DetectLanguage "pt".
 */
#include "as/plugin/i18n/detection/system_locale_detector.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace as::plugin::i18n::detection {

namespace {

// The POSIX locale name that governs messages, or empty.
std::string_view posixMessagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to empty text counts as unset, so the next one is tried.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

std::string LanguageOfLocale(std::string_view locale) {
  std::string name(locale.substr(0, locale.find('.')));
  std::replace(name.begin(), name.end(), '-', '_');
  return name.substr(0, name.find('_'));
}

std::string SystemLocaleDetector::DetectLocale() const {
  std::string_view name = posixMessagesLocale();
  name = name.substr(0, name.find_first_of(".@"));
  // Tested after the cut, so "C.UTF-8" names no locale either.
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::string locale(name);
  std::replace(locale.begin(), locale.end(), '_', '-');
  return locale;
}

std::string SystemLocaleDetector::DetectLanguage() const {
  return LanguageOfLocale(DetectLocale());
}

}  // namespace as::plugin::i18n::detection
