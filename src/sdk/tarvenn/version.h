#pragma once

#include <cstdint>
#include <string>

namespace sdk::tarvenn {

// A version of the SDK: major, minor and build number.
struct VersionType {
  std::int64_t Major = 0;
  std::int64_t Minor = 0;
  std::int64_t Build = 0;

  // "major.minor.build"; the empty text for 0.0.0.
  std::string String() const;
};

// The version of this SDK. Full writes of the core configuration file stamp
// it into the file's SDKVersion.
inline constexpr VersionType kSDKVersion{0, 3, 0};

}  // namespace sdk::tarvenn
