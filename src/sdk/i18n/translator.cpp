/*
 * Looks an id up in the bound catalogue and fills its template if it has placeholders. Callers get
 * displayable text instead of a failure: the id itself or the error's message stands in.
 */
#include "sdk/i18n/translator.h"

#include <optional>

#include "sdk/i18n/catalogue_store.h"
#include "sdk/i18n/template.h"

namespace sdk::i18n {

std::string Translator::translate(std::string_view id, const TemplateValues* values) const {
  const std::optional<std::string_view> text =
      store_ == nullptr ? std::nullopt : store_->Lookup(tag_, id);
  if (!text) return std::string(id);
  if (text->find("{{") == std::string_view::npos) return std::string(*text);
  sdk::common::Result<std::string> filled = ExecuteTemplate(id, *text, values);
  if (!filled) return filled.error().Message();
  if (filled->empty()) return std::string(id);
  return *filled;
}

}  // namespace sdk::i18n
