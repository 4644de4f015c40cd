/*
 * Finds embedded files and catalogues by name in two read-only tables and hands out their content.
 * Both lookups rewrite backslashes in the name first and then scan their table from the front, so
 * the first of two equal names wins. Asset inflates the stored bytes on every call, while Entries
 * cuts views out of text that is already unpacked.
 */
#include "sdk/resources/asset_store.h"

#include <algorithm>

#include "sdk/resources/gzip.h"

namespace sdk::resources {

using sdk::common::Error;
using sdk::common::ErrorKind;
using sdk::common::Result;

namespace {

// `name` with every backslash turned into "/".
std::string canonicalName(std::string_view name) {
  std::string canonical(name);
  std::replace(canonical.begin(), canonical.end(), '\\', '/');
  return canonical;
}

// The asset name in double quotes, with quotes and backslashes escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

Result<std::string> AssetStore::Asset(std::string_view name) const {
  const std::string canonical = canonicalName(name);
  auto asset = std::find_if(assets_.begin(), assets_.end(),
                            [&](const EmbeddedAsset& a) { return a.name == canonical; });
  if (asset == assets_.end()) {
    return std::unexpected(
        Error("Asset " + std::string(name) + " not found", ErrorKind::kNotFound));
  }
  Result<std::string> bytes = Gunzip(asset->gzip);
  if (!bytes) {
    // The inner text quotes the stored name and the outer one repeats the caller's spelling, so a
    // request for a\b.json mentions both a\b.json and "a/b.json".
    const std::string loaderError = "Read " + quoted(asset->name) + ": " + bytes.error().Message();
    return std::unexpected(
        Error("Asset " + std::string(name) + " can't read by error: " + loaderError));
  }
  return bytes;
}

std::vector<std::string> AssetStore::AssetNames() const {
  std::vector<std::string> names;
  names.reserve(assets_.size());
  for (const EmbeddedAsset& asset : assets_) names.emplace_back(asset.name);
  return names;
}

std::optional<std::vector<CatalogueEntry>> AssetStore::Entries(std::string_view name) const {
  const std::string canonical = canonicalName(name);
  auto catalogue = std::find_if(catalogues_.begin(), catalogues_.end(),
                                [&](const EmbeddedCatalogue& c) { return c.name == canonical; });
  // No value means there is no such catalogue; one without entries gives an empty vector instead.
  if (catalogue == catalogues_.end()) return std::nullopt;
  std::vector<CatalogueEntry> entries;
  entries.reserve(catalogue->entries.size());
  for (const EmbeddedEntry& entry : catalogue->entries) {
    // These are views into the catalogue's text, valid as long as that text is. Over the text
    // "HiSalut", offsets and sizes 0, 2, 2, 5 give "Hi" and "Salut".
    entries.push_back({catalogue->text.substr(entry.id, entry.idSize),
                       catalogue->text.substr(entry.translation, entry.translationSize)});
  }
  return entries;
}

}  // namespace sdk::resources
