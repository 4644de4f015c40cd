// policy-detach through the executable, and the failures that policy-detach,
// policy-enable and policy-disable share before they reach the service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_command_fixture.h"

namespace {

using policy_commands::kPolicyPath;
using policy_commands::PolicyCommandTest;
using test_support::ProcessResult;

// Runs the policy commands against a scripted server and checks both the text shown to the user
// and the requests sent. A run with a name first looks the application up, so the command's own
// request comes second in the log. The failure cases show how far a command gets before it stops.
TEST_F(PolicyCommandTest, DetachDeletesThePolicy) {
  Serve("DELETE", kPolicyPath, 200, "");
  ProcessResult result = Run({"policy-detach", "myapp"}, /*colours=*/true);
  ExpectSuccess(result,
                "\x1b[32;1mOK\x1b[0m\nSuccessfully delete auto-scaling policy of application '" +
                    policy_commands::cyan("myapp") + "'.\n");
  EXPECT_EQ(RequestLines(),
            (std::vector<std::string>{LookupLine(), std::string("DELETE ") + kPolicyPath}));
  EXPECT_EQ(server_.Requests()[1].body, "");
}

TEST_F(PolicyCommandTest, DetachShowsTheServiceError) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  // A JSON body with an "error" member is reduced to that text; a body that is not JSON is quoted
  // whole together with the status code.
  const Case cases[] = {
      {404, R"({"error":"No policy bound with application"})", "No policy bound with application"},
      {500, "oops", "Error response from server. Status code: 500; message: oops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Serve("DELETE", kPolicyPath, c.status, c.body);
    ProcessResult result = Run({"policy-detach", "myapp"});
    ExpectFailure(result,
                  "Error when sending request to delete auto-scaling policy of application "
                  "'myapp'.\n" +
                      c.message);
  }
}

// The three commands check the name, then look the application up, before
// they send anything to the service.
TEST_F(PolicyCommandTest, DetachEnableDisableFailBeforeTheService) {
  for (const char* command : {"policy-detach", "policy-enable", "policy-disable"}) {
    SCOPED_TRACE(command);
    struct Case {
      std::vector<std::string> args;
      test_support::ScriptedReply apps;
      std::string err;
      // Requests this one run may send: none when the name is absent, and only the lookup when the
      // application is not found or access is refused.
      size_t requests;
    };
    const Case cases[] = {
        {{command},
         policy_commands::reply(200, policy_commands::kAppFound),
         "Please specify the app name.",
         0},
        {{command, "myapp"},
         policy_commands::reply(200, policy_commands::kNoApp),
         "Cannot find application 'myapp'.",
         1},
        {{command, "myapp"},
         policy_commands::reply(403, R"({"code":10003,"description":"You are not authorized",)"
                                     R"("error_code":"CF-NotAuthorized"})"),
         "Code: 10003\nErrorCode: CF-NotAuthorized\nDescription: You are not authorized",
         1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.err);
      // Replaces the lookup reply for the next run; the case without a name never gets to use it.
      appsReply_ = c.apps;
      // The server's log keeps growing over all runs of the test, so only the difference belongs
      // to this command.
      const size_t before = server_.Requests().size();
      ProcessResult result = Run(c.args);
      ExpectFailure(result, c.err);
      EXPECT_EQ(server_.Requests().size() - before, c.requests);
    }
  }
}

}  // namespace
