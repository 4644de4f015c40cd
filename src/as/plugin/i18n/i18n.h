#pragma once

#include <string>
#include <string_view>

#include "sdk/i18n/i18n.h"

namespace as::plugin::i18n {

using sdk::i18n::TemplateValue;
using sdk::i18n::TemplateValues;

// The plug-in's translation function, bound at start-up to the host's
// locale or the operating system's.
std::string T(std::string_view id);
std::string T(std::string_view id, const TemplateValues& values);

}  // namespace as::plugin::i18n
