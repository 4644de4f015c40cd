#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// What a finished process left: its exit status (128 + the signal number
// when a signal ended it, which `signal` names) and everything it wrote to
// each stream.
struct ProcessResult {
  int status = -1;
  int signal = 0;  // 0 when the process exited
  std::string out;
  std::string err;
};

// Where a process's standard output goes.
enum class StandardOutput {
  kCollected,   // a pipe read into ProcessResult::out
  kBrokenPipe,  // a pipe whose reading end is closed: every write fails
  kClosed,      // no descriptor 1 at all
  kFile,        // the file ProcessOptions::stdoutPath, e.g. /dev/full
};

// Where a process's standard error goes.
enum class StandardError {
  kCollected,  // a pipe read into ProcessResult::err
  kInherited,  // this process's own standard error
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
  StandardOutput stdoutMode = StandardOutput::kCollected;
  std::string stdoutPath;
  StandardError stderrMode = StandardError::kCollected;
};

// A child process running `program` as ProcessOptions say, for a test that
// deals with it while it runs (reads its first lines, signals it); RunProcess
// is the short form for a process that only has to run to its end.
//
//   ChildProcess sandbox(AS_SANDBOX, options);
//   std::string first = sandbox.ReadLine();
//   sandbox.Signal(SIGTERM);
//   ProcessResult result = sandbox.Finish();
class ChildProcess {
 public:
  // Starts `program`. Throws std::runtime_error when it cannot be started.
  // Standard input gets `stdinText` when Finish runs, and is closed at once
  // when that is empty.
  ChildProcess(const std::string& program, const ProcessOptions& options);
  // A child still running then is killed (SIGKILL) and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // The next line of collected standard output, without its line feed;
  // empty at the end of the output. Finish returns only what comes after the
  // lines read here.
  std::string ReadLine();

  // Sends `signalNumber` to the child, unless it has been reaped.
  void Signal(int signalNumber);

  // Whether the child has ended; never waits.
  bool Ended();

  // Feeds the rest of the standard input text, closes it, reads both
  // collected streams to their end and waits for the child to end.
  ProcessResult Finish();

 private:
  void reap(int waitStatus);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string_view pendingInput_;
  std::string stdinText_;
  ProcessResult result_;
};

// Runs `program` to its end, feeding `stdinText` and then closing standard
// input, and collects both output streams.
ProcessResult RunProcess(const std::string& program, const ProcessOptions& options);

// Runs the built auto-scaling executable.
ProcessResult RunAutoScaling(const ProcessOptions& options);

// The path of the built auto-scaling executable.
std::string AutoScalingExecutable();

}  // namespace test_support
