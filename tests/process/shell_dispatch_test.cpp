/*
 * Runs the executable as a user would and checks how it treats a command line before a command
 * does its work: the login and space checks, help, the version, unknown commands, usage errors and
 * a broken configuration. Each test has its own configuration directory, empty until LogIn writes
 * to it, so a test that skips LogIn runs as a user who is not logged in. ExpectRun compares the
 * status and both streams exactly, which makes the help constants part of the contract down to
 * their spaces. Status 1 stands for refused or misused command lines and 3 for unknown commands.
 */
#include <string>
#include <vector>

#include "process/shell_fixture.h"

namespace {

// Also the tail of the usage error for a wrong global flag. The version in it appears again in the
// --version test and, as three numbers, in the metadata document, so these change together.
// Command names are padded to the longest, policy-disable, plus two spaces.
const std::string kAppHelp =
    "NAME:\n"
    "   auto-scaling - Manage Orvane Cloud auto-scaling service\n"
    "\n"
    "USAGE:\n"
    "   auto-scaling [global options] command [command options] [arguments...]\n"
    "\n"
    "VERSION:\n"
    "   0.2.8\n"
    "\n"
    "COMMANDS:\n"
    "     policy-show     tarvenn as policy-show <APP_NAME> [--json]\n"
    "     policy-attach   tarvenn as policy-attach <APP_NAME> -p <file_name>\n"
    "     policy-create   tarvenn as policy-create\n"
    "     policy-detach   tarvenn as policy-detach <APP_NAME>\n"
    "     policy-enable   tarvenn as policy-enable <APP_NAME>\n"
    "     policy-disable  tarvenn as policy-disable <APP_NAME>\n"
    "     history-show    tarvenn as history-show <APP_NAME> [--start-time=<timestamp>] "
    "[--end-time=<timestamp>] [--json]\n"
    "     help, h         Shows a list of commands or help for one command\n"
    "\n"
    "GLOBAL OPTIONS:\n"
    "   --help, -h     show help\n"
    "   --version, -v  print the version\n";

// A command with options ends its help with a line of three spaces. One without, such as
// policy-create below, has neither that line nor an OPTIONS section nor "[command options]" in its
// usage.
const std::string kPolicyShowHelp =
    "NAME:\n"
    "   auto-scaling policy-show - tarvenn as policy-show <APP_NAME> [--json]\n"
    "\n"
    "USAGE:\n"
    "   auto-scaling policy-show [command options] [arguments...]\n"
    "\n"
    "DESCRIPTION:\n"
    "   Display the auto-scaling policy of an application\n"
    "\n"
    "OPTIONS:\n"
    "   --json  Print the policy in JSON format\n"
    "   \n";

// An option that takes an argument is listed with the word "value", and "--start-time value" sets
// the width of the column.
const std::string kHistoryShowHelp =
    "NAME:\n"
    "   auto-scaling history-show - tarvenn as history-show <APP_NAME> "
    "[--start-time=<timestamp>] [--end-time=<timestamp>] [--json]\n"
    "\n"
    "USAGE:\n"
    "   auto-scaling history-show [command options] [arguments...]\n"
    "\n"
    "DESCRIPTION:\n"
    "   Query the auto-scaling history of an application\n"
    "\n"
    "OPTIONS:\n"
    "   --start-time value  Timestamp of the beginning of query date range. Supported formats "
    "are yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ\n"
    "   --end-time value    Timestamp of the end of query date range. Supported formats are "
    "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ\n"
    "   --json              Print the history in JSON format\n"
    "   \n";

TEST_F(ShellProcessTest, WithoutLoginEveryCommandLineFails) {
  // Not even help or the version is shown without a login.
  const std::vector<std::vector<std::string>> requests = {
      {}, {"policy-show", "-h"}, {"--version"}, {"no-such-command"}};
  for (const auto& request : requests) {
    ExpectRun(request, 1, "", "FAILED\nPlease log in before operating auto-scaling policy.\n\n");
  }
}

TEST_F(ShellProcessTest, WithoutATargetedSpaceEveryCommandLineFails) {
  test_support::HostLogin login;
  // Only the space is blanked. The other defaults keep the user logged in, so the run gets past
  // the login check and fails on the space.
  login.spaceGuid = "";
  LogIn(login);
  for (const auto& request : std::vector<std::vector<std::string>>{{}, {"policy-show", "-h"}}) {
    ExpectRun(request, 1, "", "FAILED\nPlease target a space first.\n\n");
  }
}

TEST_F(ShellProcessTest, HelpRequestsPrintHelpWithStatusZero) {
  LogIn();
  struct Case {
    std::vector<std::string> args;
    std::string help;
  };
  // An -h after the application name still asks for help, and no arguments at all mean the same as
  // "help".
  const Case cases[] = {
      {{}, kAppHelp},
      {{"help"}, kAppHelp},
      {{"--help"}, kAppHelp},
      {{"help", "policy-show"}, kPolicyShowHelp},
      {{"policy-show", "myapp", "-h"}, kPolicyShowHelp},
      {{"history-show", "-h"}, kHistoryShowHelp},
  };
  for (const Case& c : cases) ExpectRun(c.args, 0, c.help, "");
}

TEST_F(ShellProcessTest, HelpShowsTheNameTheProgramWasStartedBy) {
  LogIn();
  test_support::ProcessOptions options;
  options.args = {"help", "policy-create"};
  options.env = test_support::HostEnvironment(config_.Path());
  // Only the last part of this path appears in the help. The "tarvenn as" usage text does not
  // depend on it. Run cannot set argv0, so the options are built here.
  options.argv0 = "/some/where/as-plugin";
  const test_support::ProcessResult result = test_support::RunAutoScaling(options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "NAME:\n"
            "   as-plugin policy-create - tarvenn as policy-create\n"
            "\n"
            "USAGE:\n"
            "   as-plugin policy-create [arguments...]\n"
            "\n"
            "DESCRIPTION:\n"
            "   Generate an auto-scaling policy file\n");
}

TEST_F(ShellProcessTest, VersionFlagPrintsTheVersion) {
  LogIn();
  ExpectRun({"--version"}, 0, "auto-scaling version 0.2.8\n", "");
}

// The message goes to the error stream and no help is printed, whether the name is used as a
// command or given to help.
TEST_F(ShellProcessTest, UnknownCommandEndsWithStatusThree) {
  LogIn();
  ExpectRun({"policy-shw", "myapp"}, 3, "", "No help topic for 'policy-shw'\n");
  ExpectRun({"help", "policy-shw"}, 3, "", "No help topic for 'policy-shw'\n");
}

TEST_F(ShellProcessTest, UsageErrorsPrintHelpAndEndWithStatusOne) {
  LogIn();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Usage errors go to standard output, followed by the help of the level where parsing failed.
  // The global level writes "Incorrect Usage." and a command "Incorrect Usage:". The flag is named
  // with one dash even if typed with two: --jsn is reported as -jsn.
  const Case cases[] = {
      {{"-x"}, "Incorrect Usage. flag provided but not defined: -x\n\n" + kAppHelp},
      {{"history-show", "myapp", "--start-time"},
       "Incorrect Usage: flag needs an argument: -start-time\n\n" + kHistoryShowHelp},
      {{"policy-show", "myapp", "--jsn"},
       "Incorrect Usage: flag provided but not defined: -jsn\n\n" + kPolicyShowHelp},
  };
  for (const Case& c : cases) ExpectRun(c.args, 1, c.out, "");
}

TEST_F(ShellProcessTest, UnreadableConfigurationIsAConfigurationError) {
  for (const std::string file : {"config.json", ".cf/config.json"}) {
    SCOPED_TRACE(file);
    LogIn();
    // Comes after LogIn, as the other order could put a valid configuration back over the broken
    // text.
    config_.WriteFile(file, "{not json");
    const test_support::ProcessResult result = Run({"policy-show", "myapp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.starts_with("configuration error: ")) << result.out;
    // The bare prefix and newline are 22 characters, so a longer output proves that a reason is
    // given without fixing its wording.
    EXPECT_GT(result.out.size(), std::string("configuration error: \n").size());
    // The first newline is also the last character, so the error is exactly one line.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(config_.ReadFile(file), "{not json");  // left as it was
  }
}

}  // namespace
