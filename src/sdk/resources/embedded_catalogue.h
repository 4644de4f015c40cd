#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sdk::resources {

// One entry of a catalogue as the build read it: where its id and its
// translation lie in the catalogue's text (offsets and sizes in bytes).
struct EmbeddedEntry {
  std::uint32_t id;
  std::uint32_t idSize;
  std::uint32_t translation;
  std::uint32_t translationSize;
};

// A message catalogue embedded as the build read it, beside its compressed
// asset of the same name: the entries with a text translation, in the order
// of the file, over one text that holds their bytes.
struct EmbeddedCatalogue {
  std::string_view name;
  std::string_view text;
  std::span<const EmbeddedEntry> entries;
};

// An entry of a catalogue: a message id and its translation.
struct CatalogueEntry {
  std::string_view id;
  std::string_view translation;
};

}  // namespace sdk::resources
