// The JSON rules that hold for every answer, whichever reader reads it: a
// number too large for a double is refused wherever it stands (also in a
// member no field claims, at any depth), and an escaped surrogate that is not
// half of a pair reads as U+FFFD, as a byte that is not UTF-8 does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/policy_command_fixture.h"
#include "support/temp_dir.h"

namespace {

using policy_commands::kAppsPath;
using policy_commands::kPolicyPath;
using policy_commands::PolicyCommandTest;
using policy_commands::reply;
using test_support::ScriptedReply;

// The GUID in this path has to be the one kAppFound returns. The fixture matches replies on method
// and path only, so a query on the request makes no difference.
const std::string kHistoryPath = "/v1/autoscaler/apps/app-guid/scalinghistory";
// These three bytes are U+FFFD in UTF-8. An array cannot be joined to a literal with +, so the
// tests put a std::string on one side.
constexpr char kReplacement[] = "\xef\xbf\xbd";

// Wraps `inner` in `depth` arrays: nested(2, "1") gives "[[1]]". A negative depth would become a
// huge count in the cast.
std::string nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

// The cases of a test share one server and one login, so ServeBoth has to replace the replies of
// the case before.
class JsonRulesTest : public PolicyCommandTest {
 protected:
  // Serves `apps` for the lookup and `service` for the request of `path`.
  void ServeBoth(const ScriptedReply& apps, const std::string& path, const ScriptedReply& service) {
    // The handler installed by SetUp reads this member at each request, so the new answer counts
    // without registering a handler again.
    appsReply_ = apps;
    // Without this, a reply left from an earlier case could answer a request to the wrong path.
    // Such a request now gets a 404 with an empty body.
    serviceReplies_.clear();
    Serve("GET", path, service.status, service.body);
  }
};

// A double ends near 1.798e308, so 1e400 is far outside and 1.8e308 only just. The refusal quotes
// the number as it was written, sign included, which is how a case shows that this very number
// stopped the answer.
TEST_F(JsonRulesTest, ANumberTooLargeForADoubleFailsTheAnswerWhereverItStands) {
  const ScriptedReply found = reply(200, policy_commands::kAppFound);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    ScriptedReply apps;
    std::string path;
    ScriptedReply service;
    // Only the message: ExpectFailure puts "FAILED" before it and the blank line after it.
    std::string err;
  };
  // The policy commands break the line before "Error: ", while history-show keeps it on the same
  // line and a failed lookup has no such introduction at all. The expected texts below differ for
  // that reason.
  const std::string policyError =
      "Error when trying to get auto-scaling policy of application "
      "'myapp'.\nError: ";
  // In the last case the overflow is in the body of a 404. The body then does not count as a
  // readable error object, so the message falls back to the status code and the raw text instead
  // of the "error" member alone. The test after this one shows the readable form.
  const Case cases[] = {
      {"policy-show, a member no field claims",
       {"policy-show", "myapp"},
       found,
       kPolicyPath,
       reply(200, R"({"instanceMinCount":1,"x":1e400})"),
       policyError + "number overflow parsing '1e400'"},
      {"policy-show --json, deep in a member no field claims",
       {"policy-show", "myapp", "--json"},
       found,
       kPolicyPath,
       reply(200, R"({"instanceMinCount":1,"x":)" + nested(300, "-1e400") + "}"),
       policyError + "number overflow parsing '-1e400'"},
      {"policy-show, the largest double rounded up",
       {"policy-show", "myapp"},
       found,
       kPolicyPath,
       reply(200, R"({"policyTriggers":[{"metricType":"Memory","x":1.8e308}]})"),
       policyError + "number overflow parsing '1.8e308'"},
      {"history-show, a record",
       {"history-show", "myapp", "--json"},
       found,
       kHistoryPath,
       reply(200, R"({"data":[{"startTime":1,"status":"COMPLETED","x":1e400}],"timestamp":1})"),
       "Error when trying to query auto-scaling policy. Error: number overflow parsing '1e400'"},
      {"the application lookup",
       {"policy-show", "myapp"},
       reply(200, R"({"total_results":1,"resources":[{"metadata":{"guid":"app-guid"},)"
                  R"("entity":{"memory":1e400}}]})"),
       kPolicyPath,
       reply(200, R"({"instanceMinCount":1})"),
       "number overflow parsing '1e400'"},
      {"an error body",
       {"policy-show", "myapp"},
       found,
       kPolicyPath,
       reply(404, R"({"error":"No policy bound with application","code":1e400})"),
       policyError +
           R"(Error response from server. Status code: 404; message: {"error":"No policy )"
           R"(bound with application","code":1e400})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeBoth(c.apps, c.path, c.service);
    ExpectFailure(Run(c.args), c.err);
  }
}

// The four lone surrogates are the ends of both ranges: D800 and DBFF for the first half of a
// pair, DC00 and DFFF for the second. Output and errors are compared in full, since three cases
// succeed and one fails.
TEST_F(JsonRulesTest, ALoneSurrogateReadsAsTheReplacementCharacter) {
  const ScriptedReply found = reply(200, policy_commands::kAppFound);
  const std::string r = kReplacement;
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string path;
    ScriptedReply service;
    int status;
    std::string out;
    // The whole error stream, with "FAILED" and the closing blank line, unlike `err` in the test
    // above.
    std::string err;
  };
  const Case cases[] = {
      {"policy-show",
       {"policy-show", "myapp"},
       kPolicyPath,
       reply(200, R"({"policyState":"ON\ud800","instanceMinCount":1,"instanceMaxCount":2})"),
       0,
       "The auto-scaling policy is now ON" + r +
           ".\nThe number of the application instances is limited from 1 to 2.\n\n"
           "There is no Scaling rule.\n",
       ""},
      {"policy-show --json, as a byte that is not UTF-8",
       {"policy-show", "myapp", "--json"},
       kPolicyPath,
       reply(200,
             "{\"policyState\":\"a\\udc00b\\ud800\\u0041\",\"policyId\":\"a\xff"
             "b\"}"),
       0,
       "{\n\t\"policyState\": \"a" + r + "b" + r + "A\",\n\t\"policyId\": \"a" + r +
           "b\",\n\t\"instanceMinCount\": 0,\n\t\"instanceMaxCount\": 0,\n"
           "\t\"policyTriggers\": null,\n\t\"schedules\": null\n}\n",
       ""},
      {"history-show --json",
       {"history-show", "myapp", "--json"},
       kHistoryPath,
       reply(200, R"({"data":[{"startTime":1,"status":"COMPLETED","errorCode":"\udbff"}]})"),
       0,
       "{\n\t\"data\": [\n\t\t{\n\t\t\t\"startTime\": 1,\n\t\t\t\"endTime\": 0,\n"
       "\t\t\t\"status\": \"COMPLETED\",\n\t\t\t\"errorCode\": \"" +
           r +
           "\",\n\t\t\t\"instancesBefore\": 0,\n\t\t\t\"instancesAfter\": 0,\n"
           "\t\t\t\"scheduleType\": \"\",\n\t\t\t\"timezone\": \"\",\n"
           "\t\t\t\"trigger\": {\n\t\t\t\t\"breachDuration\": 0,\n"
           "\t\t\t\t\"metrics\": \"\",\n\t\t\t\t\"threshold\": 0,\n"
           "\t\t\t\t\"thresholdType\": \"\",\n\t\t\t\t\"triggerType\": \"\"\n"
           "\t\t\t}\n\t\t}\n\t],\n\t\"timestamp\": 0\n}\n",
       ""},
      {"an error body",
       {"policy-show", "myapp"},
       kPolicyPath,
       reply(404, R"({"error":"No policy \udfff bound"})"),
       1,
       "",
       "FAILED\nError when trying to get auto-scaling policy of application 'myapp'.\n"
       "Error: No policy " +
           r + " bound\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeBoth(found, c.path, c.service);
    const test_support::ProcessResult result = Run(c.args);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// A policy file is a generic document, read by the tree: the same rules.
TEST_F(JsonRulesTest, APolicyFileFollowsTheSameRules) {
  // This directory becomes the working directory of both runs, so -p can name the files without a
  // path.
  test_support::TempDir files;
  files.WriteFile("surrogate.json", R"({"instanceMinCount": 1, "note": "a\udc00b"})");
  files.WriteFile("overflow.json", R"({"instanceMinCount": 1, "note": [1e400]})");
  Serve("PUT", kPolicyPath, 200, "");
  ExpectSuccess(Run({"policy-attach", "myapp", "-p", "surrogate.json"}, false, files.Path()),
                "OK\nSuccessfully set auto-scaling policy of application 'myapp'.\n");
  // Request 0 is the application lookup and request 1 the PUT. The assertion stops the test before
  // the index below could run past the end.
  ASSERT_EQ(server_.Requests().size(), 2u);
  // The file is parsed and written again before it is sent: the spaces are gone and the escape has
  // become the bytes of U+FFFD.
  EXPECT_EQ(server_.Requests()[1].body,
            std::string(R"({"instanceMinCount":1,"note":"a)") + kReplacement + R"(b"})");

  const test_support::ProcessResult refused =
      Run({"policy-attach", "myapp", "-p", "overflow.json"}, false, files.Path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "FAILED\nInvalid contents of JSON file 'overflow.json'.\n\n");
  // The server keeps the requests of both runs, so a count still at two means the refused file
  // caused none, not even the lookup.
  EXPECT_EQ(server_.Requests().size(), 2u);
}

}  // namespace
