#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "sdk/common/error.h"

namespace sdk::i18n {

// Message catalogues by language tag (lower case, parts joined by "-", such
// as de-de or zh-hans), each a map from message id to message template.
class CatalogueStore {
 public:
  // Parses `bytes` as a catalogue (a JSON array of {"id", "translation"}
  // objects) and merges it into the catalogue of the language that
  // `fileName` names (see LanguageOfFile). An entry replaces an earlier one
  // of the same id; an entry with an empty translation is skipped. Fails,
  // leaving the store unchanged, when the bytes are not such an array.
  sdk::common::Status Add(std::string_view fileName, std::string_view bytes);

  // The template of `id` in the catalogue of `tag`, or null.
  const std::string* Find(std::string_view tag, std::string_view id) const;

  // Whether the store holds any entry for `tag`.
  bool Has(std::string_view tag) const;

  // The number of entries held for `tag`.
  std::size_t Size(std::string_view tag) const;

  // Whether a catalogue named `fileName` has been added.
  bool Loaded(std::string_view fileName) const { return loaded_.contains(fileName); }

 private:
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> catalogues_;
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

// Adds the catalogue asset `assetName`, read through `readAsset`, to
// Catalogues(), unless it was added before. Only a damaged build fails here,
// so a failure throws sdk::common::Abort: "Could not load asset '<name>':
// <why>" or "Could not load translations '<name>': <why>".
void LoadCatalogue(std::string_view assetName,
                   sdk::common::Result<std::string> (*readAsset)(std::string_view));

}  // namespace sdk::i18n
