/*
 * Decodes the JSON, then refuses the whole list at the first entry whose id is absent or null, so
 * a caller may dereference Id unchecked. An empty id still passes.
 */
#include "sdk/i18n/catalogue_file.h"

#include <utility>

#include "sdk/common/json/decode.h"

namespace sdk::i18n {

sdk::common::Result<std::vector<CatalogueFileEntry>> ReadCatalogueFile(std::string_view text) {
  sdk::common::Result<std::vector<CatalogueFileEntry>> entries =
      sdk::common::json::Decode<std::vector<CatalogueFileEntry>>(text);
  if (!entries) return entries;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    if (!(*entries)[i].Id) {
      return std::unexpected(
          sdk::common::Error("entry " + std::to_string(i + 1) + " has no text \"id\""));
    }
  }
  return entries;
}

}  // namespace sdk::i18n
