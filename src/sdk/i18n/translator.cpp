#include "sdk/i18n/translator.h"

#include "sdk/i18n/catalogue_store.h"
#include "sdk/i18n/template.h"

namespace sdk::i18n {

std::string Translator::translate(std::string_view id, const TemplateValues* values) const {
  const std::string* text = store_ == nullptr ? nullptr : store_->Find(tag_, id);
  if (text == nullptr) return std::string(id);
  if (text->find("{{") == std::string::npos) return *text;
  sdk::common::Result<std::string> filled = ExecuteTemplate(id, *text, values);
  if (!filled) return filled.error().Message();
  if (filled->empty()) return std::string(id);
  return *filled;
}

}  // namespace sdk::i18n
