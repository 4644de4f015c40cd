// policy-enable and policy-disable through the executable.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_command_fixture.h"

namespace {

using policy_commands::kStatusPath;
using policy_commands::PolicyCommandTest;
using test_support::ProcessResult;

TEST_F(PolicyCommandTest, EnableAndDisableSendTheWantedState) {
  struct Case {
    const char* command;
    const char* body;
    const char* result;
  };
  const Case cases[] = {
      {"policy-enable", R"({"enable":true})", "ENABLED"},
      {"policy-disable", R"({"enable":false})", "DISABLED"},
  };
  // One reply serves both commands and says enable is true each time, yet policy-disable must
  // report DISABLED: the sentence follows the command, not the reply body.
  Serve("PUT", kStatusPath, 200, R"({"enable":true})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const size_t before = server_.Requests().size();
    ProcessResult result = Run({c.command, "myapp"});
    ExpectSuccess(result, std::string("OK\nThe auto-scaling policy of applicaiton 'myapp' is ") +
                              c.result + ".\n");
    std::vector<test_support::RecordedRequest> requests = server_.Requests();
    // An assertion, not an expectation, since the lines below index two entries from before
    // onwards and would read beyond the end if a request were missing.
    ASSERT_EQ(requests.size() - before, 2u);
    EXPECT_EQ(requests[before].path, policy_commands::kAppsPath);
    EXPECT_EQ(requests[before + 1].method, "PUT");
    EXPECT_EQ(requests[before + 1].path, kStatusPath);
    EXPECT_EQ(requests[before + 1].body, c.body);
  }
}

// A 204 reply with an empty body counts as success too, so the command must not depend on a body
// to parse.
TEST_F(PolicyCommandTest, EnableNamesTheApplicationInTheEntityColour) {
  Serve("PUT", kStatusPath, 204, "");
  ProcessResult result = Run({"policy-enable", "myapp"}, /*colours=*/true);
  ExpectSuccess(result, "\x1b[32;1mOK\x1b[0m\nThe auto-scaling policy of applicaiton '" +
                            policy_commands::cyan("myapp") + "' is ENABLED.\n");
}

// The word in the command name is also the verb in the message. The service's error text follows
// on its own line, without the "Error: " prefix that policy-show puts before it.
TEST_F(PolicyCommandTest, AFailedSwitchNamesTheOperation) {
  Serve("PUT", kStatusPath, 404, R"({"error":"No policy bound with application"})");
  for (const char* operation : {"enable", "disable"}) {
    SCOPED_TRACE(operation);
    ProcessResult result = Run({std::string("policy-") + operation, "myapp"});
    ExpectFailure(result, std::string("Error when sending request to ") + operation +
                              " auto-scaling policy of application 'myapp'.\n"
                              "No policy bound with application");
  }
}

}  // namespace
