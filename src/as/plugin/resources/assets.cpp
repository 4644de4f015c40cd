#include "as/plugin/resources/assets.h"

#include <span>

#include "sdk/resources/asset_store.h"
#include "sdk/resources/embedded_asset.h"

namespace as::plugin::resources {

namespace generated {
// Defined in the source file that the build generates from the catalogues.
std::span<const sdk::resources::EmbeddedAsset> EmbeddedAssets();
}  // namespace generated

namespace {

const sdk::resources::AssetStore& store() {
  static const sdk::resources::AssetStore kStore(generated::EmbeddedAssets());
  return kStore;
}

}  // namespace

sdk::common::Result<std::string> Asset(std::string_view name) { return store().Asset(name); }

std::vector<std::string> AssetNames() { return store().AssetNames(); }

}  // namespace as::plugin::resources
