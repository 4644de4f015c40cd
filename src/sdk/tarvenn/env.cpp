/*
 * Reads settings from the process environment, treating an unset variable and an empty one alike.
 */
#include "sdk/tarvenn/env.h"

#include <cstdlib>

namespace sdk::tarvenn {

std::string GetEnv(std::string_view name) {
  // The copy supplies the terminating null that getenv needs.
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

std::string Env::Get() const {
  for (std::size_t i = 0; i < count_; ++i) {
    std::string value = GetEnv(names_[i]);
    if (!value.empty()) return value;
  }
  return {};
}

}  // namespace sdk::tarvenn
