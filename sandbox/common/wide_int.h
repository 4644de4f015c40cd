#pragma once

namespace sandbox {

// A signed integer of 128 bits, for sums and products of 64-bit counts and
// times that must not overflow before they are clamped. A GNU extension,
// named once here so that the rest of the code stays standard C++.
__extension__ typedef __int128 Int128;

}  // namespace sandbox
