#include "sdk/resources/assets.h"

#include <span>

#include "sdk/resources/asset_store.h"

namespace sdk::resources {

namespace generated {
// Defined in the source file that the build generates from the catalogues.
std::span<const EmbeddedAsset> EmbeddedAssets();
std::span<const EmbeddedCatalogue> EmbeddedCatalogues();
}  // namespace generated

namespace {

const AssetStore& store() {
  static const AssetStore kStore(generated::EmbeddedAssets(), generated::EmbeddedCatalogues());
  return kStore;
}

}  // namespace

sdk::common::Result<std::string> Asset(std::string_view name) { return store().Asset(name); }

std::vector<std::string> AssetNames() { return store().AssetNames(); }

std::optional<std::vector<CatalogueEntry>> Entries(std::string_view name) {
  return store().Entries(name);
}

}  // namespace sdk::resources
