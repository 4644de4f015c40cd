#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sdk::i18n {

// Reads a locale name or a list of them (comma-separated, with optional
// ";q=" weights) into language tags: lower-cased, "_" replaced by "-". A
// name whose language subtag is not a known language code gives no tag.
std::vector<std::string> ParseLanguageTags(std::string_view locales);

}  // namespace sdk::i18n
