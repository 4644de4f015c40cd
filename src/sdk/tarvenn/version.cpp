/*
 * Renders a version's numbers as dotted decimal text.
 */
#include "sdk/tarvenn/version.h"

namespace sdk::tarvenn {

std::string VersionType::String() const {
  // All three must be zero; 0.3.0 still prints.
  if (Major == 0 && Minor == 0 && Build == 0) return {};
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build);
}

}  // namespace sdk::tarvenn
