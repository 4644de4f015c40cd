// The as-sandbox executable: its entry picks the command, prints one line
// for a bad command line and ends with the documented status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace sandbox {
namespace {

// Runs the program named by AS_SANDBOX with these arguments and returns its status, output and
// error text, so each call is a fresh start.
test_support::ProcessResult runSandbox(std::vector<std::string> args) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
  return test_support::RunProcess(AS_SANDBOX, options);
}

TEST(MainTest, HelpAndArgumentErrorsOfTheServer) {
  test_support::ProcessResult shortHelp = runSandbox({"-h"});
  EXPECT_EQ(shortHelp.status, 0);
  // The two spellings are compared with each other; of the text itself only the first line is
  // fixed, by the prefix search below.
  EXPECT_EQ(shortHelp.out, runSandbox({"--help"}).out);
  EXPECT_EQ(shortHelp.out.rfind("Usage: as-sandbox [options]\n", 0), 0u);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--bind", "0.0.0.0"}, "as-sandbox: unknown argument: --bind (see as-sandbox --help)\n"},
      {{"--port", "x"},
       "as-sandbox: --port must be an integer from 0 to 65535: x (see as-sandbox --help)\n"},
      {{"--workload"}, "as-sandbox: --workload needs a value (see as-sandbox --help)\n"},
  };
  // Nothing may reach standard output here, and status 2 is kept for faults in the arguments
  // themselves.
  for (const Case& c : cases) {
    test_support::ProcessResult result = runSandbox(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 2);
  }
  // The arguments are well formed but the file cannot be opened, so the status is 1 and not 2.
  test_support::ProcessResult badWorkload = runSandbox({"--workload", "/nonexistent.csv"});
  EXPECT_EQ(badWorkload.err,
            "as-sandbox: /nonexistent.csv: cannot be read: No such file or directory\n");
  EXPECT_EQ(badWorkload.status, 1);
}

}  // namespace
}  // namespace sandbox
