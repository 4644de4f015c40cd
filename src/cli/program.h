#pragma once

#include <string>
#include <string_view>

namespace cli {

// The path by which the process was started (its first argument). main sets
// it once; help output shows its base name. Until set, "auto-scaling".
void SetProgramPath(std::string_view path);
std::string ProgramFileName();

// The last element of a slash-separated path, trailing slashes ignored:
// "build/auto-scaling" gives "auto-scaling", "/" gives "/", "" gives ".".
std::string BaseName(std::string_view path);

}  // namespace cli
