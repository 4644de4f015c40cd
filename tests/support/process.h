#pragma once

#include <map>
#include <string>
#include <vector>

namespace test_support {

// What a finished process left: its exit status (128 + the signal number
// when a signal ended it) and everything it wrote to each stream.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// How to start a process. The environment holds only PATH (copied from this
// process) and `env`, so settings of the shell that runs the tests never
// leak in. `argv0` replaces the program path as the first argument when not
// empty; `workingDirectory` is kept when empty. With `stdoutTerminal`,
// standard output is a pseudo-terminal (which passes line feeds unchanged)
// instead of a pipe.
struct ProcessOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::string stdinText;
  std::string argv0;
  std::string workingDirectory;
  bool stdoutTerminal = false;
};

// Runs `program` to its end, feeding `stdinText` and then closing standard
// input, and collects both output streams.
ProcessResult RunProcess(const std::string& program, const ProcessOptions& options);

// Runs the built auto-scaling executable.
ProcessResult RunAutoScaling(const ProcessOptions& options);

// The path of the built auto-scaling executable.
std::string AutoScalingExecutable();

}  // namespace test_support
