#pragma once

#include <span>
#include <string_view>

namespace sdk::resources {

// One file embedded at build time: its asset name ("/"-separated path) and
// its gzip-compressed bytes.
struct EmbeddedAsset {
  std::string_view name;
  std::span<const unsigned char> gzip;
};

}  // namespace sdk::resources
