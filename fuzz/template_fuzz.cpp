// Fills any bytes as a message template, with no values, with an empty set
// and with the kinds of values the messages use, then translates them as a
// message id (an id without a catalogue entry is its own template). Text
// without "{{" must come out unchanged; a failure must name the template.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/i18n/i18n.h"
#include "sdk/i18n/template.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text, const std::string& result) {
  std::fprintf(stderr, "%s\ntemplate: %.*s\nresult: %s\n", what, static_cast<int>(text.size()),
               text.data(), result.c_str());
  std::abort();
}

void fill(std::string_view text, const sdk::i18n::TemplateValues* values) {
  sdk::common::Result<std::string> filled = sdk::i18n::ExecuteTemplate("fuzz", text, values);
  if (filled) {
    if (text.find("{{") == std::string_view::npos && *filled != text) {
      fail("text without actions was changed", text, *filled);
    }
  } else if (!filled.error().Message().starts_with("template: fuzz: ")) {
    fail("the failure does not name the template", text, filled.error().Message());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const sdk::i18n::TemplateValues kNone;
  static const sdk::i18n::TemplateValues kSome = {
      {"AppName", std::string("my{{.app}}")},
      {"Count", std::int64_t{-9223372036854775807 - 1}},
      {"Unit", std::string("%")},
      {"_", std::string()},
  };
  fill(text, nullptr);
  fill(text, &kNone);
  fill(text, &kSome);
  (void)sdk::i18n::T(text);
  (void)sdk::i18n::T(text, kSome);
  return 0;
}
