/*
 * Keeps translations per language in two layers: a map of owned copies, and sorted vectors whose
 * views point at texts owned elsewhere. Both ways of adding take the language from the file name;
 * a lookup tries the copies first, then the held vectors from newest to oldest. LoadCatalogue
 * feeds the process-wide store and prefers entries that are already read over parsing the asset's
 * bytes.
 */
#include "sdk/i18n/catalogue_store.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "sdk/common/strings.h"
#include "sdk/i18n/catalogue_file.h"

namespace sdk::i18n {

using sdk::common::Status;

std::string TagOfLocale(std::string_view locale) {
  std::string tag = sdk::common::LowerAscii(locale);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

// For i18n/resources/en_US.all.json the directory goes first, then everything from the first dot,
// and en_US becomes en-us. A name without a dot is used whole, since substr takes npos as "to the
// end".
std::string LanguageOfFile(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  return TagOfLocale(fileName.substr(0, fileName.find('.')));
}

Status CatalogueStore::Add(std::string_view fileName, std::string_view bytes) {
  sdk::common::Result<std::vector<CatalogueFileEntry>> entries = ReadCatalogueFile(bytes);
  if (!entries) return entries.error();

  // Recorded after the parse has succeeded, so a file that failed does not count as loaded and can
  // be tried again.
  loaded_.emplace(fileName);
  auto& catalogue = catalogues_[LanguageOfFile(fileName)].merged;
  for (CatalogueFileEntry& entry : *entries) {
    // Skipping an empty translation leaves an earlier text of the same id in force.
    if (entry.Translation && !entry.Translation->empty()) {
      catalogue.insert_or_assign(std::move(*entry.Id), std::move(*entry.Translation));
    }
  }
  return std::nullopt;
}

void CatalogueStore::Add(std::string_view fileName,
                         std::span<const sdk::resources::CatalogueEntry> entries) {
  loaded_.emplace(fileName);
  Catalogue& catalogue = catalogues_[LanguageOfFile(fileName)];
  std::vector<sdk::resources::CatalogueEntry> held;
  held.reserve(entries.size());
  for (const sdk::resources::CatalogueEntry& entry : entries) {
    if (!entry.translation.empty()) held.push_back(entry);
  }
  // The test is for strictly ascending ids: a, b, c passes, while a, b, b fails on the equal pair.
  // Such a list is merged instead, where the last duplicate wins.
  const bool sorted =
      std::adjacent_find(held.begin(), held.end(),
                         [](const auto& a, const auto& b) { return a.id >= b.id; }) == held.end();
  // Copies win every lookup, so a newer catalogue held behind them would lose to older texts. A
  // copy made by Find fills the map too and so sends later catalogues of that language to the
  // merge.
  if (sorted && catalogue.merged.empty()) {
    catalogue.held.push_back(std::move(held));
    return;
  }
  for (const auto& [id, text] : held)
    catalogue.merged.insert_or_assign(std::string(id), std::string(text));
}

std::optional<std::string_view> CatalogueStore::Lookup(std::string_view tag,
                                                       std::string_view id) const {
  const auto catalogue = catalogues_.find(tag);
  if (catalogue == catalogues_.end()) return std::nullopt;
  if (const auto entry = catalogue->second.merged.find(id);
      entry != catalogue->second.merged.end()) {
    return entry->second;
  }
  // Walking backwards lets a later catalogue override an earlier one without changing either.
  for (auto held = catalogue->second.held.rbegin(); held != catalogue->second.held.rend(); ++held) {
    const auto entry =
        std::lower_bound(held->begin(), held->end(), id,
                         [](const auto& e, std::string_view key) { return e.id < key; });
    // lower_bound gives the first id not less than the wanted one, which may be a different id or
    // the end.
    if (entry != held->end() && entry->id == id) return entry->translation;
  }
  return std::nullopt;
}

const std::string* CatalogueStore::Find(std::string_view tag, std::string_view id) {
  const std::optional<std::string_view> text = Lookup(tag, id);
  if (!text) return nullptr;
  // A held text is copied once; the copy overrides nothing, as it is what
  // Lookup finds already.
  auto& merged = catalogues_.find(tag)->second.merged;
  // Map nodes do not move, so the pointer survives later insertions; a later Add of the same id
  // changes the text behind it.
  return &merged.try_emplace(std::string(id), *text).first->second;
}

bool CatalogueStore::Has(std::string_view tag) const { return Size(tag) != 0; }

std::size_t CatalogueStore::Size(std::string_view tag) const {
  const auto catalogue = catalogues_.find(tag);
  if (catalogue == catalogues_.end()) return 0;
  // An id can sit in several layers, so distinct ids are counted: copies {a} and held {a, b} give
  // 2.
  std::set<std::string_view> ids;
  for (const auto& entry : catalogue->second.merged) ids.insert(entry.first);
  for (const auto& held : catalogue->second.held) {
    for (const auto& entry : held) ids.insert(entry.id);
  }
  return ids.size();
}

CatalogueStore& Catalogues() {
  // Never destroyed: it lives as long as the process, and taking its maps
  // apart at exit would only cost time.
  static CatalogueStore* const store = new CatalogueStore;
  return *store;
}

void LoadCatalogue(
    std::string_view assetName, sdk::common::Result<std::string> (*readAsset)(std::string_view),
    std::optional<std::vector<sdk::resources::CatalogueEntry>> (*readEntries)(std::string_view)) {
  if (Catalogues().Loaded(assetName)) return;
  if (readEntries != nullptr) {
    if (std::optional<std::vector<sdk::resources::CatalogueEntry>> entries =
            readEntries(assetName)) {
      Catalogues().Add(assetName, *entries);
      return;
    }
  }
  // Reached when no entry reader was given or when it has nothing for this asset.
  sdk::common::Result<std::string> bytes = readAsset(assetName);
  if (!bytes) {
    throw sdk::common::Abort("Could not load asset '" + std::string(assetName) +
                             "': " + bytes.error().Message());
  }
  if (Status status = Catalogues().Add(assetName, *bytes)) {
    throw sdk::common::Abort("Could not load translations '" + std::string(assetName) +
                             "': " + status->Message());
  }
}

}  // namespace sdk::i18n
