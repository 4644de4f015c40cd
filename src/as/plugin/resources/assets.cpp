/*
 * Looks up the program's built-in assets and catalogue entries by name, passing each call on to
 * one store shared by these functions.
 */
#include "as/plugin/resources/assets.h"

#include <span>

#include "sdk/resources/asset_store.h"
#include "sdk/resources/embedded_asset.h"
#include "sdk/resources/embedded_catalogue.h"

namespace as::plugin::resources {

namespace generated {
// Defined in the source file that the build generates from the catalogues.
std::span<const sdk::resources::EmbeddedAsset> EmbeddedAssets();
std::span<const sdk::resources::EmbeddedCatalogue> EmbeddedCatalogues();
}  // namespace generated

namespace {

// The store is built on the first call, not at program start, so the generated tables are not
// asked for before a lookup needs them. C++ builds it once even when threads race here.
const sdk::resources::AssetStore& store() {
  static const sdk::resources::AssetStore kStore(generated::EmbeddedAssets(),
                                                 generated::EmbeddedCatalogues());
  return kStore;
}

}  // namespace

sdk::common::Result<std::string> Asset(std::string_view name) { return store().Asset(name); }

std::vector<std::string> AssetNames() { return store().AssetNames(); }

std::optional<std::vector<sdk::resources::CatalogueEntry>> Entries(std::string_view name) {
  return store().Entries(name);
}

}  // namespace as::plugin::resources
