#pragma once

#include <string>

namespace sandbox {

// What a command of the sandbox leaves for its entry to print, and what
// decides its exit status besides an error.
struct CommandOutput {
  std::string out;       // for standard output
  std::string err;       // warnings, for standard error
  bool findings = false;  // something is wrong with the policy: the gate's status
};

}  // namespace sandbox
