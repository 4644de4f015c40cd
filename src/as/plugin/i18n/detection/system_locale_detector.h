#pragma once

#include <string>

#include "as/plugin/i18n/detection/detector.h"

namespace as::plugin::i18n::detection {

// Asks the operating system. On POSIX systems the locale is the first
// non-empty of LC_ALL, LC_MESSAGES and LANG, with the encoding and modifier
// cut (de_DE.UTF-8@euro reads as de-DE); "C" and "POSIX" name no locale.
// Never fails: an unknown locale is an empty text. Holds no state.
class SystemLocaleDetector : public Detector {
 public:
  std::string DetectLanguage() const override;
  std::string DetectLocale() const override;
};

// The language part of a locale name: cut at the first ".", every "-" read
// as "_", then the part before the first "_" ("en-US" gives "en").
std::string LanguageOfLocale(std::string_view locale);

}  // namespace as::plugin::i18n::detection
