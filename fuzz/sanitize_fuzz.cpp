// Masks any bytes as a trace dump, twice (the second pass sees the first
// one's masks). The masks must neither crash nor take time beyond linear.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/tarvenn/trace/sanitize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view dump(reinterpret_cast<const char*>(data), size);
  const std::string masked = sdk::tarvenn::trace::Sanitize(dump);
  (void)sdk::tarvenn::trace::Sanitize(masked);
  return 0;
}
