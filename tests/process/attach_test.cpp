// policy-attach through the executable: the flag checks, the policy file read
// and decoded before any request, the body sent, and the service's answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy_command_fixture.h"
#include "support/temp_dir.h"

namespace {

using policy_commands::kPolicyPath;
using policy_commands::PolicyCommandTest;
using test_support::ProcessResult;

// Runs policy-attach as its own process against the fixture's server and checks the exit status,
// the output streams and the requests that arrived. Each test first writes its policy files and
// sets the server's reply to the PUT, and only then calls Attach, which works in the files'
// directory so that bare names resolve. A policy that decodes costs two requests when the
// application exists, the lookup and then the PUT; one refused while decoding costs none. The
// request log grows from run to run within a test, so the looping tests compare it with a count
// taken before each run.
class AttachTest : public PolicyCommandTest {
 protected:
  // Runs policy-attach in the directory that holds the policy files.
  ProcessResult Attach(std::vector<std::string> args, bool colours = false,
                       std::string input = "") {
    // The command name has to come first; callers pass only what follows it, so {"myapp", "-p",
    // "x"} becomes {"policy-attach", "myapp", "-p", "x"}.
    args.insert(args.begin(), "policy-attach");
    return Run(std::move(args), colours, files_.Path(), std::move(input));
  }

  test_support::TempDir files_;
};

TEST_F(AttachTest, SendsTheFileWithSortedMembersAndPrintsOk) {
  // Each member pins one rule of re-encoding. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so it comes through intact only if integers are never turned into doubles. The second
  // "b" must win over the first, and "<" must leave as an escape.
  files_.WriteFile("policy.json",
                   R"({"b": 0, "a": 2.50, "big": 9007199254740993, "tiny": 0.0000001,
                       "nested": {"z": [true, null, "x<y"], "m": 1e21},
                       "instance_min_count": 1, "b": 1})");
  Serve("PUT", kPolicyPath, 200, "");
  ProcessResult result = Attach({"myapp", "-p", "policy.json"});
  ExpectSuccess(result, "OK\nSuccessfully set auto-scaling policy of application 'myapp'.\n");

  std::vector<test_support::RecordedRequest> requests = server_.Requests();
  // An assertion rather than an expectation, because the lines below index both entries and would
  // read past the end of a shorter list.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, policy_commands::kAppsPath);
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].path, kPolicyPath);
  // Members in key order, the last of a duplicate key, doubles in their
  // shortest form, 64-bit integers exact.
  EXPECT_EQ(requests[1].body, R"({"a":2.5,"b":1,"big":9007199254740993,"instance_min_count":1,)"
                              R"("nested":{"m":1e+21,"z":[true,null,"x\u003cy"]},"tiny":1e-7})");
}

TEST_F(AttachTest, SuccessInColour) {
  files_.WriteFile("p.json", R"({"instanceMinCount": 1})");
  // 201 counts as success just as 200 does in the test above; the run also covers the joined form
  // "-p=p.json" placed before the application name.
  Serve("PUT", kPolicyPath, 201, "");
  ProcessResult result = Attach({"-p=p.json", "myapp"}, /*colours=*/true);
  ExpectSuccess(result,
                "\x1b[32;1mOK\x1b[0m\nSuccessfully set auto-scaling policy of application '" +
                    policy_commands::cyan("myapp") + "'.\n");
}

TEST_F(AttachTest, AFileHoldingNullIsSentAsNull) {
  // null passes the local decoding although arrays and strings do not, so it is the service that
  // refuses it here. The blank and the line break around it must not reach the body.
  files_.WriteFile("null.json", " null\n");
  Serve("PUT", kPolicyPath, 400, R"({"error":"policy is required"})");
  ProcessResult result = Attach({"myapp", "-p", "null.json"});
  ExpectFailure(result,
                "Error when sending request to set auto-scaling policy of application "
                "'myapp'.\npolicy is required");
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[1].body, "null");
}

// "-p -" reads the policy from standard input, as a pipe brings it; a file
// named "-" is still "./-".
TEST_F(AttachTest, DashReadsThePolicyFromStandardInput) {
  // This file holds 3 while the inputs below hold 2, so the number in the body tells which source
  // was read: 2 for "-", 3 for "./-".
  files_.WriteFile("-", R"({"instanceMinCount": 3})");
  struct Case {
    std::string file;
    std::string input;
    std::string body;  // sent; empty when nothing may be sent
    std::string err;
  };
  const Case cases[] = {
      {"-", "{\"instanceMinCount\": 2,\n \"instanceMaxCount\": 4}\n",
       R"({"instanceMaxCount":4,"instanceMinCount":2})", ""},
      {"./-", "{\"instanceMinCount\": 2}", R"({"instanceMinCount":3})", ""},
      {"-", "", "", "FAILED\nInvalid contents of JSON file '-'.\n\n"},
      {"-", "[1]", "", "FAILED\nInvalid contents of JSON file '-'.\n\n"},
  };
  // One reply set before the loop serves both cases that get as far as the PUT.
  Serve("PUT", kPolicyPath, 200, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " < " + c.input);
    // Earlier cases have left their requests in the log, so only the growth since this point
    // belongs to the case.
    const auto before = server_.Requests().size();
    ProcessResult result = Attach({"myapp", "-p", c.file}, false, c.input);
    EXPECT_EQ(result.err, c.err);
    const std::vector<test_support::RecordedRequest> requests = server_.Requests();
    // A refused input must leave the log untouched: not even the application lookup may happen
    // before the policy has been decoded.
    if (c.body.empty()) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(requests.size(), before);
    } else {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.out, "OK\nSuccessfully set auto-scaling policy of application 'myapp'.\n");
      ASSERT_EQ(requests.size(), before + 2);
      EXPECT_EQ(requests.back().body, c.body);
    }
  }
}

// Every failure, in the order the checks run; none prints anything on the
// output stream.
TEST_F(AttachTest, Failures) {
  files_.WriteFile("good.json", R"({"instanceMinCount": 1})");
  files_.WriteFile("array.json", "[{\"instanceMinCount\": 1}]");
  files_.WriteFile("trailing.json", "{\"a\": 1} {\"b\": 2}");
  files_.WriteFile("bom.json", "\xEF\xBB\xBF{\"a\": 1}");
  // Well-formed JSON, but a string, so it is refused for its type and not for its syntax;
  // array.json is the same kind of case.
  files_.WriteFile("text.json", "\"policy\"");
  files_.WriteFile("empty.json", "");
  files_.WriteFile("broken.json", "{\"a\": ");
  // Written only so that "dir" exists as a directory: the path is there, yet it cannot be read as
  // a file.
  files_.WriteFile("dir/placeholder", "");
  struct Case {
    std::vector<std::string> args;
    std::string apps;   // the lookup's answer
    int serviceStatus;  // the PUT's answer
    std::string serviceBody;
    std::string err;
    // Shows how far the run got: 0 stopped before the lookup, 1 stopped at the lookup's answer, 2
    // reached the PUT.
    size_t requests;
  };
  const std::string invalid = "Invalid contents of JSON file '";
  // Some rows fail in two ways to fix which check wins. With no arguments the missing name is
  // reported before the missing file, and missing.json is paired with a lookup that would find no
  // application, yet the file error comes out with 0 requests. An empty "-p=" counts as no file
  // given.
  const Case cases[] = {
      {{}, policy_commands::kAppFound, 200, "", "Please specify the app name.", 0},
      {{"-p", "good.json"}, policy_commands::kAppFound, 200, "", "Please specify the app name.", 0},
      {{"myapp"}, policy_commands::kAppFound, 200, "", "Please specify a JSON file.", 0},
      {{"myapp", "-p="}, policy_commands::kAppFound, 200, "", "Please specify a JSON file.", 0},
      {{"myapp", "-p", "missing.json"},
       policy_commands::kNoApp,
       200,
       "",
       "Failed to read policy file 'missing.json'.",
       0},
      {{"myapp", "-p", "dir"},
       policy_commands::kAppFound,
       200,
       "",
       "Failed to read policy file 'dir'.",
       0},
      {{"myapp", "-p", "array.json"},
       policy_commands::kAppFound,
       200,
       "",
       invalid + "array.json'.",
       0},
      {{"myapp", "-p", "trailing.json"},
       policy_commands::kAppFound,
       200,
       "",
       invalid + "trailing.json'.",
       0},
      {{"myapp", "-p", "bom.json"}, policy_commands::kAppFound, 200, "", invalid + "bom.json'.", 0},
      {{"myapp", "-p", "text.json"},
       policy_commands::kAppFound,
       200,
       "",
       invalid + "text.json'.",
       0},
      {{"myapp", "-p", "empty.json"},
       policy_commands::kAppFound,
       200,
       "",
       invalid + "empty.json'.",
       0},
      {{"myapp", "-p", "broken.json"},
       policy_commands::kAppFound,
       200,
       "",
       invalid + "broken.json'.",
       0},
      {{"myapp", "-p", "good.json"},
       policy_commands::kNoApp,
       200,
       "",
       "Cannot find application 'myapp'.",
       1},
      {{"myapp", "-p", "good.json"},
       policy_commands::kAppFound,
       400,
       R"({"error":"instance_min_count is required"})",
       "Error when sending request to set auto-scaling policy of application 'myapp'.\n"
       "instance_min_count is required",
       2},
      {{"myapp", "-p", "good.json"},
       policy_commands::kAppFound,
       500,
       "",
       "Error when sending request to set auto-scaling policy of application 'myapp'.\n"
       "Error response from server. Status code: 500; message: ",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // Both replies are replaced before each run, otherwise a case would get the lookup or the PUT
    // answer of the one before it.
    appsReply_ = policy_commands::reply(200, c.apps);
    Serve("PUT", kPolicyPath, c.serviceStatus, c.serviceBody);
    const size_t before = server_.Requests().size();
    ProcessResult result = Attach(c.args);
    ExpectFailure(result, c.err);
    EXPECT_EQ(server_.Requests().size() - before, c.requests);
  }
}

}  // namespace
