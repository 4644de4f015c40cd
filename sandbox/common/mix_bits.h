#pragma once

#include <cstdint>

namespace sandbox {

// SplitMix64's finaliser: well-spread bits from consecutive inputs, for
// choices that must look random and yet repeat exactly.
inline uint64_t MixBits(uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

}  // namespace sandbox
