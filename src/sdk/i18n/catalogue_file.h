#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"

namespace sdk::i18n {

// One entry of a catalogue file, as written: a message id and its
// translation. Either may be absent or null.
struct CatalogueFileEntry {
  std::optional<std::string> Id;
  std::optional<std::string> Translation;

  static constexpr std::string_view kJsonName = "CatalogueEntry";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("id", self.Id);
    fields("translation", self.Translation);
  }
};

// Reads the text of a catalogue file with the records decoder
// (sdk/common/json/decode.h), as the program and the build both read it:
// a JSON array of objects, each with a text "id" and a "translation" that is
// a text, null or absent; members are matched as in every record, others
// are ignored. Returns the entries in file order, each with its Id; an
// entry without a text translation has none. Fails with the decoder's error
// text, or with "entry <n> has no text \"id\"" (counted from 1).
sdk::common::Result<std::vector<CatalogueFileEntry>> ReadCatalogueFile(std::string_view text);

}  // namespace sdk::i18n
