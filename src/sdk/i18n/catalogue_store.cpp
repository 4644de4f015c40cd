#include "sdk/i18n/catalogue_store.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "sdk/common/json/reader.h"
#include "sdk/common/strings.h"

namespace sdk::i18n {

using sdk::common::Error;
using sdk::common::Status;

std::string TagOfLocale(std::string_view locale) {
  std::string tag = sdk::common::LowerAscii(locale);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

std::string LanguageOfFile(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  return TagOfLocale(fileName.substr(0, fileName.find('.')));
}

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries of a regular catalogue, read straight from its text: an
// array of objects with one text "id" and at most one "translation" (text
// or null). Anything else (malformed text, a key given twice, a value of
// another kind) gives nothing, and the catalogue goes through the generic
// parser, which words every error.
std::optional<Entries> readRegularEntries(std::string_view bytes) {
  using sdk::common::json::Reader;
  Reader reader(bytes);
  Entries entries;
  if (!reader.BeginArray()) return std::nullopt;
  for (;;) {
    const Reader::Step element = reader.NextElement();
    if (element == Reader::Step::kFailed) return std::nullopt;
    if (element == Reader::Step::kEnd) break;
    if (!reader.BeginObject()) return std::nullopt;
    std::optional<std::string> id;
    std::optional<std::string> translation;
    bool translationSeen = false;
    std::string_view key;
    for (;;) {
      const Reader::Step member = reader.NextKey(key, id ? "translation" : "id");
      if (member == Reader::Step::kFailed) return std::nullopt;
      if (member == Reader::Step::kEnd) break;
      std::string_view text;
      if (key == "id") {
        if (id || reader.Peek() != Reader::Kind::kString || !reader.String(text)) {
          return std::nullopt;
        }
        id.emplace(text);
      } else if (key == "translation") {
        if (translationSeen) return std::nullopt;
        translationSeen = true;
        if (reader.Peek() == Reader::Kind::kNull) {
          if (!reader.Null()) return std::nullopt;
        } else if (reader.Peek() != Reader::Kind::kString || !reader.String(text)) {
          return std::nullopt;
        } else {
          translation.emplace(text);
        }
      } else if (!reader.Skip()) {
        return std::nullopt;
      }
    }
    if (!id) return std::nullopt;
    if (translation) entries.emplace_back(std::move(*id), std::move(*translation));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return entries;
}

sdk::common::Result<Entries> readEntries(std::string_view bytes) {
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return std::unexpected(Error("the catalogue is not valid JSON"));
  if (!document.is_array()) return std::unexpected(Error("the catalogue is not a JSON array"));

  Entries entries;
  entries.reserve(document.size());
  for (std::size_t i = 0; i < document.size(); ++i) {
    const nlohmann::json& entry = document[i];
    const std::string where = "entry " + std::to_string(i + 1);
    if (!entry.is_object()) return std::unexpected(Error(where + " is not an object"));
    const auto id = entry.find("id");
    if (id == entry.end() || !id->is_string()) {
      return std::unexpected(Error(where + " has no text \"id\""));
    }
    const auto translation = entry.find("translation");
    if (translation != entry.end() && !translation->is_null() && !translation->is_string()) {
      return std::unexpected(Error(where + " has a \"translation\" that is not a text"));
    }
    if (translation == entry.end() || !translation->is_string()) continue;
    entries.emplace_back(id->get<std::string>(), translation->get<std::string>());
  }
  return entries;
}

}  // namespace

Status CatalogueStore::Add(std::string_view fileName, std::string_view bytes) {
  // Every process loads a catalogue at start, so the regular case is read
  // without building a tree.
  std::optional<Entries> regular = readRegularEntries(bytes);
  sdk::common::Result<Entries> entries =
      regular ? sdk::common::Result<Entries>(std::move(*regular)) : readEntries(bytes);
  if (!entries) return entries.error();

  loaded_.emplace(fileName);
  auto& catalogue = catalogues_[LanguageOfFile(fileName)].merged;
  for (auto& [id, text] : *entries) {
    if (!text.empty()) catalogue.insert_or_assign(std::move(id), std::move(text));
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
  const bool sorted =
      std::adjacent_find(held.begin(), held.end(),
                         [](const auto& a, const auto& b) { return a.id >= b.id; }) == held.end();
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
  for (auto held = catalogue->second.held.rbegin(); held != catalogue->second.held.rend(); ++held) {
    const auto entry =
        std::lower_bound(held->begin(), held->end(), id,
                         [](const auto& e, std::string_view key) { return e.id < key; });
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
  return &merged.try_emplace(std::string(id), *text).first->second;
}

bool CatalogueStore::Has(std::string_view tag) const { return Size(tag) != 0; }

std::size_t CatalogueStore::Size(std::string_view tag) const {
  const auto catalogue = catalogues_.find(tag);
  if (catalogue == catalogues_.end()) return 0;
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
