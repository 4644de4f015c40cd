#pragma once

#include <string>
#include <string_view>

#include "sdk/i18n/i18n.h"

namespace sdk::i18n {

class CatalogueStore;

// A translation function bound to one language tag of a catalogue store.
// Called with a message id (the English text) and optionally the values of
// its {{.Name}} placeholders:
// - an id the bound catalogue does not hold comes back unchanged, with its
//   placeholders unfilled;
// - a template without "{{" comes back as it stands;
// - otherwise the template is filled; a template error gives the error's
//   text, an empty result gives the id.
// A default-constructed Translator is bound to nothing and returns ids.
class Translator {
 public:
  Translator() = default;
  Translator(const CatalogueStore& store, std::string tag) : store_(&store), tag_(std::move(tag)) {}

  std::string operator()(std::string_view id) const { return translate(id, nullptr); }
  std::string operator()(std::string_view id, const TemplateValues& values) const {
    return translate(id, &values);
  }

  // The language tag this function is bound to ("" when unbound).
  const std::string& Tag() const { return tag_; }

 private:
  std::string translate(std::string_view id, const TemplateValues* values) const;

  const CatalogueStore* store_ = nullptr;
  std::string tag_;
};

}  // namespace sdk::i18n
