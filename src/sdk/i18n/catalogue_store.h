#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/resources/embedded_catalogue.h"

namespace sdk::i18n {

// Message catalogues by language tag (lower case, parts joined by "-", such
// as de-de or zh-hans), each a map from message id to message template.
class CatalogueStore {
 public:
  // Reads `bytes` as a catalogue file (ReadCatalogueFile) and merges it
  // into the catalogue of the language that `fileName` names (see
  // LanguageOfFile). An entry replaces an earlier one of the same id; an
  // entry with an empty translation is skipped. Fails with the reading's
  // error, leaving the store unchanged, when the bytes are no catalogue.
  sdk::common::Status Add(std::string_view fileName, std::string_view bytes);

  // Merges the entries of a catalogue read before (such as one the build
  // read), in file order, as Add merges those of a parsed catalogue. Their
  // texts must outlive the store: a catalogue sorted by id is held as it is,
  // without copying a text.
  void Add(std::string_view fileName, std::span<const sdk::resources::CatalogueEntry> entries);

  // The template of `id` in the catalogue of `tag`, or nothing.
  std::optional<std::string_view> Lookup(std::string_view tag, std::string_view id) const;

  // Lookup as a text kept by the store, or null.
  const std::string* Find(std::string_view tag, std::string_view id);

  // Whether the store holds any entry for `tag`.
  bool Has(std::string_view tag) const;

  // The number of entries held for `tag`.
  std::size_t Size(std::string_view tag) const;

  // Whether a catalogue named `fileName` has been added.
  bool Loaded(std::string_view fileName) const { return loaded_.contains(fileName); }

 private:
  // The entries of one language: those merged as copies, and catalogues
  // held as they are (oldest first, each sorted by id, each id once, no
  // empty translation). An id in `merged` overrides every held catalogue, so
  // a catalogue added after something was merged is merged too.
  struct Catalogue {
    std::map<std::string, std::string, std::less<>> merged;
    std::vector<std::vector<sdk::resources::CatalogueEntry>> held;
  };

  std::map<std::string, Catalogue, std::less<>> catalogues_;
  std::set<std::string, std::less<>> loaded_;
};

// The language tag of a catalogue file: the part of the base name before the
// first ".", lower-cased, "_" replaced by "-" (zh_Hans.all.json gives
// zh-hans).
std::string LanguageOfFile(std::string_view fileName);

// The language tag of a locale name: lower-cased, every "_" replaced by "-"
// (de_DE gives de-de).
std::string TagOfLocale(std::string_view locale);

// The process-wide store that both translation functions read.
CatalogueStore& Catalogues();

// Adds the catalogue asset `assetName` to Catalogues(), unless it was added
// before: the entries that `readEntries` (when given) has for it as the build
// read them, else the asset read through `readAsset`. Only a damaged build
// fails here, so a failure throws sdk::common::Abort: "Could not load asset
// '<name>': <why>" or "Could not load translations '<name>': <why>".
void LoadCatalogue(std::string_view assetName,
                   sdk::common::Result<std::string> (*readAsset)(std::string_view),
                   std::optional<std::vector<sdk::resources::CatalogueEntry>> (*readEntries)(
                       std::string_view) = nullptr);

}  // namespace sdk::i18n
