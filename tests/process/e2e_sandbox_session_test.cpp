// The sandbox as a user runs it: one listener per port, a state that
// survives a restart, the README's session through a token expiry, the
// request log, and policy-attach and simulate telling the same story.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "process/e2e_sandbox.h"

namespace e2e {
namespace {

using nlohmann::json;

// The upper bound of 4 is the value the restart test looks for later, to show that this policy was
// kept.
constexpr const char* kPolicy = R"({"instanceMinCount": 1, "instanceMaxCount": 4,
  "policyTriggers": [{"metricType": "Memory", "statWindow": 300, "breachDuration": 600,
    "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
    "instanceStepCountUp": 2, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300}]})";

// Runs as-sandbox to its end and returns its output and status, whereas SandboxProcess leaves it
// running behind the test. It therefore suits only command lines that end by themselves, such as
// one whose port is taken. Without AS_SANDBOX it returns an empty result, which no test body sees
// because SetUp skips them.
test_support::ProcessResult runSandbox(std::vector<std::string> args) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
#ifdef AS_SANDBOX
  return test_support::RunProcess(AS_SANDBOX, options);
#else
  return {};
#endif
}

// as-sandbox simulate in the test's working directory.
class E2eSandboxSessionTest : public E2eTest {
 protected:
  // The policy the README's tour creates, as policy.json.
  void WriteTourPolicy() {
    // A file that cannot be opened puts nothing into the stream, so the check for an empty string
    // below also catches a missing golden file.
    std::ostringstream policy;
    policy << std::ifstream(std::string(AS_SOURCE_DIR) +
                            "/tests/sandbox/simulate/golden/tour_policy.json")
                  .rdbuf();
    ASSERT_FALSE(policy.str().empty());
    work_.WriteFile("policy.json", policy.str());
  }

  // Runs in the same working directory as Run, so a relative name such as policy.json means the
  // same file to simulate and to policy-attach.
  test_support::ProcessResult runSimulate(std::vector<std::string> args) {
    test_support::ProcessOptions options;
    options.args = {"simulate"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.workingDirectory = work_.Path();
#ifdef AS_SANDBOX
    return test_support::RunProcess(AS_SANDBOX, options);
#else
    return {};
#endif
  }
};

// The day before the sandbox's fixed clock.
constexpr const char* kDayBefore = "2025-01-14T12:00:00Z";

TEST_F(E2eSandboxSessionTest, APortInUseIsAnError) {
  StartSandbox();
  const std::string port = sandbox_->Url().substr(sandbox_->Url().rfind(':') + 1);
  // No --init-config is passed, so this second process is not pointed at the configuration
  // directory the first one serves.
  test_support::ProcessResult second = runSandbox({"--port", port});
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err,
            "as-sandbox: cannot listen on 127.0.0.1:" + port + ": Address already in use\n");
  EXPECT_EQ(second.status, 1);
  // The first one still answers every request.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Run({"policy-show", "java-app"}).status, 0);
}

TEST_F(E2eSandboxSessionTest, ARestartWithTheSameDirectoryKeepsTheLoginAndThePolicies) {
  StartSandbox();
  // SandboxProcess has already consumed the "listening on" line, so these two reads get the second
  // and third lines, in that order.
  EXPECT_EQ(sandbox_->ReadLine(), "host configuration written to " + config_.Path());
  EXPECT_EQ(sandbox_->ReadLine(), "state kept in " + config_.Join("sandbox-state.json"));
  work_.WriteFile("policy.json", kPolicy);
  ASSERT_EQ(Run({"policy-attach", "myapp", "-p", "policy.json"}).status, 0);
  const json before = CfConfig();

  // The old process has to be gone before the new one starts. StartSandbox builds the new
  // SandboxProcess before its assignment destroys the old one, so without this reset two sandboxes
  // would share one state file for a while. The reset sends SIGTERM and waits for the process to
  // be reaped.
  sandbox_.reset();
  StartSandbox();
  test_support::ProcessResult shown = Run({"policy-show", "myapp", "--json"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(json::parse(shown.out)["instanceMaxCount"], 4);
  // The tokens of the first run still work against the second.
  json cf = CfConfig();
  // Puts the first run's token pair back into the file as the second start left it, so the request
  // below depends on the restarted sandbox still accepting those tokens.
  cf["AccessToken"] = before["AccessToken"];
  cf["RefreshToken"] = before["RefreshToken"];
  config_.WriteFile(".cf/config.json", cf.dump(2));
  EXPECT_EQ(Run({"policy-show", "myapp"}).status, 0);
  EXPECT_EQ(CfConfig()["AccessToken"], before["AccessToken"]);  // no refresh was needed
}

TEST_F(E2eSandboxSessionTest, TheReadmeSessionSurvivesTokenExpiries) {
  // Over HTTPS with certificate checks off in the host files, as the README
  // starts it; every second request finds its token expired.
  StartSandbox({"--token-ttl-requests", "2"});
  // After the address: the configuration, the state, the certificate, then
  // what to paste into a shell.
  for (int line = 0; line < 4; ++line) sandbox_->ReadLine();
  // Four lines were skipped above, so this is the fifth after the address; a line added or removed
  // before it in the sandbox's output shifts this read.
  const std::string exportLine = sandbox_->ReadLine();
  const std::string certificate = config_.Join("sandbox-certificate.pem");
  EXPECT_EQ(exportLine,
            "  export ORVANECLOUD_CONFIG_HOME=" + config_.Path() + " SSL_CERT_FILE=" + certificate);
  // Run applies these after the common environment, so the empty AS_SERVER replaces the sandbox's
  // address. The certificate is needed because token refreshes verify the server even when the
  // host files turn verification off.
  const std::map<std::string, std::string> shell = {{"AS_SERVER", ""},
                                                    {"SSL_CERT_FILE", certificate}};
  // One answer per line for policy-create's prompts. The last names the file it writes, which the
  // policy-attach after it reads.
  const std::string answers =
      "2\n6\n0\n0\n30\n80\n0\n1\n1\n50\n300\n600\n600\n300\nn\nn\npolicy.json\n";
  const json before = CfConfig();
  // The order matters: policy-create makes the file that policy-attach sends, and disabling and
  // detaching need the attached policy. With two requests per token, policy-show spends the
  // login's token on its lookup and its policy request, so history-show already starts with an
  // expired one.
  const std::vector<std::vector<std::string>> commands = {
      {"policy-show", "java-app"}, {"history-show", "java-app"},
      {"policy-create"},           {"policy-attach", "myapp", "-p", "policy.json"},
      {"policy-disable", "myapp"}, {"policy-detach", "myapp"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    test_support::ProcessResult result =
        Run(command, command[0] == "policy-create" ? answers : "", shell);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0) << result.out;
  }
  // Shows that a refresh really took place; without it the loop could pass with no token ever
  // expiring.
  EXPECT_NE(CfConfig()["AccessToken"], before["AccessToken"]);
}

TEST_F(E2eSandboxSessionTest, TheLogRecordsEachRequestWithItsStatusAndNoSecret) {
  const std::string log = work_.Join("requests.log");
  // One request per token gives a fixed course: the lookup gets 200, the policy request 401, the
  // refresh 200 and the repeated policy request 200. Plain HTTP lets the refresh work without a
  // certificate in the environment.
  StartSandbox({"--token-ttl-requests", "1", "--http", "--log", log});
  EXPECT_EQ(Run({"policy-show", "java-app"}).status, 0);
  const std::string text = work_.ReadFile("requests.log");
  const std::string space = CfConfig()["SpaceFields"]["GUID"];
  // Each entry is searched for on its own, so this checks presence and not order.
  for (const std::string& entry :
       {"GET /v2/spaces/" + space + "/apps?q=name%3Ajava-app 200 ", std::string("/policy 401 "),
        std::string("POST /oauth/token 200 "), std::string("/policy 200 ")}) {
    EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text;
  }
  // Drops the seven characters of "bearer ", so that the token is found even if logged without its
  // scheme. The file is read after the run, so this is the refreshed token.
  const std::string token = CfConfig()["AccessToken"].get<std::string>().substr(7);
  EXPECT_EQ(text.find(token), std::string::npos);
  EXPECT_EQ(text.find(CfConfig()["RefreshToken"].get<std::string>()), std::string::npos);
}

TEST_F(E2eSandboxSessionTest, AttachedPolicyServesTheSameRecordsAsTheSimulation) {
  StartSandbox();
  WriteTourPolicy();
  test_support::ProcessResult attached = Run({"policy-attach", "myapp", "-p", "policy.json"});
  ASSERT_EQ(attached.status, 0) << attached.err;
  test_support::ProcessResult shown = Run({"history-show", "myapp", "--json"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const json served = json::parse(shown.out, nullptr, false);
  // Twenty-four hours from kDayBefore end exactly at the sandbox's fixed clock, 2025-01-15 12:00
  // UTC, so both sides cover the same day.
  const json simulated = json::parse(
      runSimulate({"policy.json", "--start", kDayBefore, "--hours", "24", "--json"}).out, nullptr,
      false);
  ASSERT_TRUE(served.is_object() && simulated.is_object()) << shown.out;
  // Keeps the comparison below from passing on two empty or nearly empty histories.
  EXPECT_GT(served["data"].size(), 3u);
  EXPECT_EQ(served, simulated);

  // The table reads the same events: the two rules take turns.
  test_support::ProcessResult table = Run({"history-show", "myapp"});
  for (const char* event : {"Memory is higher than 80% for 600 seconds.",
                            "Throughput is lower than 100 requests/s for 600 seconds."}) {
    EXPECT_NE(table.out.find(event), std::string::npos) << event << "\n" << table.out;
  }
}

TEST_F(E2eSandboxSessionTest, RefusesWhatPolicyAttachRefusesWithTheSameSentence) {
  StartSandbox();
  // The part of a trigger after its metricType, left without the closing brace so that a case can
  // put its own metric in front.
  const std::string rule = R"("statWindow": 300, "breachDuration": 600,
    "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
    "instanceStepCountUp": 1, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 600)";
  // Builds a policy with one zone for the whole schedules block and one for its single entry, so a
  // case can spoil either. The value of repeatOn is a string that itself holds a JSON array, hence
  // the escaped quotes.
  auto scheduled = [](const std::string& blockZone, const std::string& ownZone) {
    return R"({"instanceMinCount": 2, "instanceMaxCount": 6, "schedules": {"timezone": ")" +
           blockZone + R"(", "recurringSchedule": [{"type": "RECURRING", "minInstCount": 3,
      "maxInstCount": 6, "repeatOn": "[\"1\"]", "startTime": "08:00", "endTime": "18:00",
      "timeZone": ")" +
           ownZone + R"("}]}})";
  };
  struct Case {
    std::string policy;
    std::string sentence;
  };
  const Case cases[] = {
      {R"({"instanceMinCount": 2, "instanceMaxCount": 6,
          "policyTriggers": [{"metricType": "CPU", )" +
           rule + "}]}",
       "policyTriggers[0].metricType 'CPU' is not a known metric type."},
      {scheduled("(GMT +00:00) Europe/Londn", ""),
       "schedules.timezone '(GMT +00:00) Europe/Londn' is not a known time zone: the name must "
       "be an IANA zone, letter case as in tzdata."},
      {scheduled("(GMT +00:00) Europe/London", "europe/london"),
       "schedules.recurringSchedule[0].timeZone 'europe/london' is not a known time zone: the "
       "name must be an IANA zone, letter case as in tzdata."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    work_.WriteFile("bad.json", c.policy);
    test_support::ProcessResult attach = Run({"policy-attach", "myapp", "-p", "bad.json"});
    // policy-attach prints more around the sentence, so it is sought as a whole line; simulate's
    // error is compared in full, with the program and file name in front.
    EXPECT_NE(attach.err.find("\n" + c.sentence + "\n"), std::string::npos) << attach.err;
    EXPECT_EQ(attach.status, 1);
    test_support::ProcessResult simulate = runSimulate({"bad.json"});
    EXPECT_EQ(simulate.out, "");
    EXPECT_EQ(simulate.err, "as-sandbox: bad.json: " + c.sentence + "\n");
    EXPECT_EQ(simulate.status, 1);
  }
  // The retired names of the plug-in's table of zones are known.
  for (const char* zone :
       {"(GMT -07:00) US/Pacific-New", "(GMT -06:00) Canada/East-Saskatchewan"}) {
    work_.WriteFile("retired.json", scheduled(zone, ""));
    EXPECT_EQ(Run({"policy-attach", "myapp", "-p", "retired.json"}).status, 0) << zone;
    EXPECT_EQ(runSimulate({"retired.json", "--start", kDayBefore}).status, 0) << zone;
  }
}

}  // namespace
}  // namespace e2e
