#include "sdk/i18n/catalogue_file.h"

#include <utility>

#include "sdk/common/json/decode.h"

namespace sdk::i18n {

sdk::common::Result<std::vector<CatalogueText>> ReadCatalogueFile(std::string_view text) {
  sdk::common::Result<std::vector<CatalogueFileEntry>> entries =
      sdk::common::json::Decode<std::vector<CatalogueFileEntry>>(text);
  if (!entries) return std::unexpected(std::move(entries.error()));
  std::vector<CatalogueText> texts;
  texts.reserve(entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i) {
    CatalogueFileEntry& entry = (*entries)[i];
    if (!entry.Id) {
      return std::unexpected(
          sdk::common::Error("entry " + std::to_string(i + 1) + " has no text \"id\""));
    }
    if (entry.Translation) texts.push_back({std::move(*entry.Id), std::move(*entry.Translation)});
  }
  return texts;
}

}  // namespace sdk::i18n
