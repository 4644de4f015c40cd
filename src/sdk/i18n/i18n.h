#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace sdk::i18n {

// A value that fills a {{.Name}} placeholder: integers are written in
// decimal, texts as they stand.
using TemplateValue = std::variant<std::int64_t, std::string>;
using TemplateValues = std::map<std::string, TemplateValue, std::less<>>;

// The SDK's translation function: the SDK's own texts ("OK", "FAILED", prompt
// complaints, trace and token-service messages). English until the run path
// binds it to the context's locale.
std::string T(std::string_view id);
std::string T(std::string_view id, const TemplateValues& values);

}  // namespace sdk::i18n
