/*
 * Runs a small App with two commands against in-memory streams and compares the exact text, the
 * exit status and which action ran. The fixture gives the App its streams, and both commands note
 * their calls in the fixture's fields, which a test reads after run(). GoogleTest builds a new
 * fixture for each TEST_F, but runs inside one test share streams and notes. The last test checks
 * the program path without the fixture.
 */
#include "cli/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/program.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace cli {
namespace {

// NAME comes from app_.name and USAGE from app_.helpName, so the two differ here. The help command
// is listed although the fixture does not add it.
const char kAppHelp[] =
    "NAME:\n"
    "   auto-scaling - Manage things\n"
    "\n"
    "USAGE:\n"
    "   prog [global options] command [command options] [arguments...]\n"
    "\n"
    "VERSION:\n"
    "   0.2.8\n"
    "\n"
    "COMMANDS:\n"
    "     policy-show   tarvenn as policy-show <APP_NAME> [--json]\n"
    "     history-show  hs usage\n"
    "     help, h       Shows a list of commands or help for one command\n"
    "\n"
    "GLOBAL OPTIONS:\n"
    "   --help, -h     show help\n"
    "   --version, -v  print the version\n";

// The closing line of three blanks is part of the expected text. `--start-time value` has 18
// characters and two blanks follow it, so `--json` is padded with 14.
const char kHistoryHelp[] =
    "NAME:\n"
    "   prog history-show - hs usage\n"
    "\n"
    "USAGE:\n"
    "   prog history-show [command options] [arguments...]\n"
    "\n"
    "DESCRIPTION:\n"
    "   Query history\n"
    "\n"
    "OPTIONS:\n"
    "   --start-time value  Start\n"
    "   --end-time value    End\n"
    "   --json              Json\n"
    "   \n";

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    app_.name = "auto-scaling";
    app_.helpName = "prog";
    app_.usage = "Manage things";
    app_.version = "0.2.8";
    // The streams are declared after app_, but all members are built before this body runs, so
    // both pointers refer to live objects.
    app_.out = &out_;
    app_.err = &err_;
    app_.commands = {
        Command{.name = "policy-show",
                .usage = "tarvenn as policy-show <APP_NAME> [--json]",
                .description = "Show",
                .flags = {BoolFlag("json", "Print JSON")},
                .action = recordingAction(7)},
        Command{.name = "history-show",
                .usage = "hs usage",
                .description = "Query history",
                .flags = {StringFlag("start-time", "Start"), StringFlag("end-time", "End"),
                          BoolFlag("json", "Json")},
                .action = recordingAction(0)},
    };
  }

  // Calls add up in ran_, while args_ and json_ keep just the latest call. The lambda holds
  // `this`, so it must not outlive the fixture.
  Action recordingAction(int status) {
    return [this, status](const CommandInvocation& invocation) {
      ran_.push_back(invocation.CommandName());
      args_ = invocation.Args();
      json_ = invocation.Bool("json");
      return status;
    };
  }

  // Takes a copy, so the caller's list stays unchanged: {"-h"} reaches Run as {"auto-scaling",
  // "-h"}.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "auto-scaling");
    return app_.Run(args);
  }

  App app_;
  sdk::tarvenn::terminal::StringOutput out_;
  sdk::tarvenn::terminal::StringOutput err_;
  std::vector<std::string> ran_;
  std::vector<std::string> args_;
  bool json_ = false;
};

TEST_F(AppTest, HelpRequestsPrintTheApplicationHelp) {
  // In the last request the flag stands before the command, so it asks for the application's help,
  // not for that of policy-show.
  const std::vector<std::vector<std::string>> requests = {
      {}, {"help"}, {"h"}, {"-h"}, {"--help"}, {"-help"}, {"-h", "policy-show"}};
  for (const auto& request : requests) {
    SCOPED_TRACE(testing::PrintToString(request));
    out_.Clear();
    EXPECT_EQ(run(request), 0);
    EXPECT_EQ(out_.Text(), kAppHelp);
    EXPECT_EQ(err_.Text(), "");
    EXPECT_TRUE(ran_.empty());
  }
}

TEST_F(AppTest, CommandHelpRequestsPrintTheCommandHelp) {
  // Words after the command's name are ignored by help, and a help flag still counts after a
  // positional argument; the action does not run.
  const std::vector<std::vector<std::string>> requests = {{"help", "history-show"},
                                                          {"h", "history-show", "extra"},
                                                          {"history-show", "-h"},
                                                          {"history-show", "myapp", "--help"}};
  for (const auto& request : requests) {
    SCOPED_TRACE(testing::PrintToString(request));
    out_.Clear();
    EXPECT_EQ(run(request), 0);
    EXPECT_EQ(out_.Text(), kHistoryHelp);
    EXPECT_TRUE(ran_.empty());
  }
}

TEST_F(AppTest, CommandHelpWithoutFlagsOrDescription) {
  EXPECT_EQ(run({"help", "help"}), 0);
  EXPECT_EQ(out_.Text(),
            "NAME:\n"
            "   prog help - Shows a list of commands or help for one command\n"
            "\n"
            "USAGE:\n"
            "   prog help [command]\n");
}

TEST_F(AppTest, VersionFlagPrintsTheVersionLine) {
  for (const std::string flag : {"-v", "--version"}) {
    out_.Clear();
    EXPECT_EQ(run({flag, "policy-show"}), 0);
    EXPECT_EQ(out_.Text(), "auto-scaling version 0.2.8\n");
    EXPECT_TRUE(ran_.empty());
  }
}

TEST_F(AppTest, UnknownCommandsEndWithStatusThree) {
  // The unknown name must come last in each request, since the expected message is built from
  // request.back(). The third one shows that case matters.
  const std::vector<std::vector<std::string>> requests = {
      {"policy-shw"}, {"help", "policy-shw"}, {"POLICY-SHOW"}};
  for (const auto& request : requests) {
    SCOPED_TRACE(testing::PrintToString(request));
    err_.Clear();
    const std::string name = request.back();
    EXPECT_EQ(run(request), 3);
    EXPECT_EQ(out_.Text(), "");
    EXPECT_EQ(err_.Text(), "No help topic for '" + name + "'\n");
  }
}

TEST_F(AppTest, UsageErrorsPrintTheHelpAndEndWithStatusOne) {
  // A bad global flag gives "Incorrect Usage." with a full stop and the application's help; a bad
  // command flag below gives a colon and the command's help. Both go to out_, not err_.
  EXPECT_EQ(run({"-x", "policy-show"}), 1);
  EXPECT_EQ(out_.Text(),
            std::string("Incorrect Usage. flag provided but not defined: -x\n\n") + kAppHelp);

  out_.Clear();
  EXPECT_EQ(run({"history-show", "myapp", "--start-time"}), 1);
  EXPECT_EQ(out_.Text(),
            std::string("Incorrect Usage: flag needs an argument: -start-time\n\n") + kHistoryHelp);
  EXPECT_EQ(err_.Text(), "");
  EXPECT_TRUE(ran_.empty());
}

TEST_F(AppTest, RunsTheMatchingCommandAndReturnsItsStatus) {
  EXPECT_EQ(run({"policy-show", "--json", "myapp"}), 7);
  EXPECT_EQ(ran_, std::vector<std::string>{"policy-show"});
  EXPECT_EQ(args_, std::vector<std::string>{"myapp"});
  EXPECT_TRUE(json_);
  EXPECT_EQ(out_.Text(), "");

  // A leading "--" ends the global options, and the next word is still taken as the command. This
  // second run must also set json_ back to false.
  EXPECT_EQ(run({"--", "history-show", "myapp"}), 0);
  EXPECT_EQ(ran_, (std::vector<std::string>{"policy-show", "history-show"}));
  EXPECT_FALSE(json_);
}

TEST(ProgramTest, HelpNameIsTheBaseNameOfTheStartPath) {
  struct Case {
    std::string path;
    std::string base;
  };
  // A trailing slash is dropped, so "/usr/bin/as/" gives "as"; the root stays "/" and an empty
  // path becomes ".".
  const Case cases[] = {{"build/auto-scaling", "auto-scaling"},
                        {"/usr/bin/as/", "as"},
                        {"auto-scaling", "auto-scaling"},
                        {"/", "/"},
                        {"", "."}};
  for (const Case& c : cases) EXPECT_EQ(BaseName(c.path), c.base) << c.path;

  SetProgramPath("/opt/tools/my-plugin");
  EXPECT_EQ(ProgramFileName(), "my-plugin");
  App app;
  app.name = "x";
  EXPECT_NE(app.AppHelp().find("   my-plugin [global options]"), std::string::npos);
  // The path is kept outside any object and outlasts this test, so it is set to a fixed name again
  // for tests that run later in the process.
  SetProgramPath("auto-scaling");
}

}  // namespace
}  // namespace cli
