#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/resources/embedded_catalogue.h"

namespace sdk::resources {

// The SDK's store of embedded catalogues, named i18n/resources/<locale>.all.json.
// See AssetStore for the contracts. Defined in the source file that the
// build generates from the catalogues (tools/embed_assets.cpp,
// cmake/assets.cmake).
sdk::common::Result<std::string> Asset(std::string_view name);
std::vector<std::string> AssetNames();
std::optional<std::vector<CatalogueEntry>> Entries(std::string_view name);

}  // namespace sdk::resources
