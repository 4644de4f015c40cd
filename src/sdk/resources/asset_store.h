#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/resources/embedded_asset.h"
#include "sdk/resources/embedded_catalogue.h"

namespace sdk::resources {

// A read-only table of embedded files, keyed by asset name. Each read
// decompresses the asset again; nothing is cached. Some catalogue assets are
// also held as the build read them (`catalogues`, each named as its asset).
class AssetStore {
 public:
  constexpr explicit AssetStore(std::span<const EmbeddedAsset> assets,
                                std::span<const EmbeddedCatalogue> catalogues = {})
      : assets_(assets), catalogues_(catalogues) {}

  // The decompressed bytes of the asset `name`. Backslashes in `name` count
  // as "/". Fails with "Asset <name> not found" for an unknown name and with
  // "Asset <name> can't read by error: Read \"<asset>\": <why>" when the
  // stored bytes do not decompress (<name> as the caller wrote it).
  sdk::common::Result<std::string> Asset(std::string_view name) const;

  // The names of all assets, in the order they were embedded.
  std::vector<std::string> AssetNames() const;

  // The entries of the catalogue asset `name` (backslashes count as "/") as
  // the build read them: those with a text translation, in file order. The
  // same entries as reading Asset(name) gives, without inflating or parsing
  // anything. Nothing when the build kept only the compressed bytes.
  std::optional<std::vector<CatalogueEntry>> Entries(std::string_view name) const;

 private:
  std::span<const EmbeddedAsset> assets_;
  std::span<const EmbeddedCatalogue> catalogues_;
};

}  // namespace sdk::resources
