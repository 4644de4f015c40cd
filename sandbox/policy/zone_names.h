#pragma once

#include <optional>
#include <string>

namespace sandbox {

// The zone of tzdata that a policy's time-zone label names: the IANA name
// inside it (ZoneNameOfLabel) when this machine's tzdata has it; for a
// name of the plug-in's table of labels that tzdata lacks (a retired name
// such as US/Pacific-New, or a link such as US/Pacific that the system's
// tzdata leaves out), the zone it stands for today. None for anything else:
// a typo, a name in the wrong letter case, a bare offset. Names match
// exactly, letter case included, as tzdata's do.
std::optional<std::string> ResolveZoneName(const std::string& label);

}  // namespace sandbox
