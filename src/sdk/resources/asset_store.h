#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/resources/embedded_asset.h"

namespace sdk::resources {

// A read-only table of embedded files, keyed by asset name. Each read
// decompresses the asset again; nothing is cached.
class AssetStore {
 public:
  explicit AssetStore(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  // The decompressed bytes of the asset `name`. Backslashes in `name` count
  // as "/". Fails with "Asset <name> not found" for an unknown name and with
  // "Asset <name> can't read by error: Read \"<asset>\": <why>" when the
  // stored bytes do not decompress (<name> as the caller wrote it).
  sdk::common::Result<std::string> Asset(std::string_view name) const;

  // The names of all assets, in the order they were embedded.
  std::vector<std::string> AssetNames() const;

 private:
  std::span<const EmbeddedAsset> assets_;
};

}  // namespace sdk::resources
