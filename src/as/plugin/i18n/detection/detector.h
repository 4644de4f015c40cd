#pragma once

#include <string>

namespace as::plugin::i18n::detection {

// Tells the user's language and locale as the operating system sees them.
class Detector {
 public:
  virtual ~Detector() = default;

  // The language part of DetectLocale(), such as "en"; empty when unknown.
  virtual std::string DetectLanguage() const = 0;

  // An IETF-style locale name such as "en-US"; empty when unknown.
  virtual std::string DetectLocale() const = 0;
};

}  // namespace as::plugin::i18n::detection
