#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::i18n {

// A value that fills a {{.Name}} placeholder: integers are written in
// decimal, texts as they stand.
using TemplateValue = std::variant<std::int64_t, std::string>;
using TemplateValues = std::map<std::string, TemplateValue, std::less<>>;

class Translator;

// The SDK's translation function: the SDK's own texts ("OK", "FAILED", prompt
// complaints, trace and token-service messages). English until the run path
// binds it to the context's locale.
std::string T(std::string_view id);
std::string T(std::string_view id, const TemplateValues& values);

// Chooses the SDK's language from `locales`, tried in order: an empty name
// is skipped, "en_US" gives English at once; any other name is read as a
// language tag (zh-cn and zh-sg count as zh-hans, zh-hk and zh-tw as
// zh-hant) whose prefixes, longest first, are matched against the SDK's
// catalogues. Loads the matched catalogue and returns a function bound to
// it; English when nothing matches. Throws sdk::common::Abort when an
// embedded catalogue cannot be read or parsed (a damaged build).
Translator Tfunc(const std::vector<std::string>& locales);

// Replaces the SDK's T. The run path calls SetT(Tfunc({context.Locale()}))
// once the plug-in context exists.
void SetT(Translator translator);

// Makes the SDK's T English again, as at start-up (also for tests).
void ResetT();

// The SDK's T as it is bound now.
const Translator& CurrentT();

}  // namespace sdk::i18n
