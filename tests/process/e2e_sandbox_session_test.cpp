// The sandbox as a user runs it: one listener per port, a state that
// survives a restart, the README's session through a token expiry, the
// request log and its command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "process/e2e_sandbox.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr const char* kPolicy = R"({"instanceMinCount": 1, "instanceMaxCount": 4,
  "policyTriggers": [{"metricType": "Memory", "statWindow": 300, "breachDuration": 600,
    "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
    "instanceStepCountUp": 2, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300}]})";

test_support::ProcessResult runSandbox(std::vector<std::string> args) {
  test_support::ProcessOptions options;
  options.args = std::move(args);
#ifdef AS_SANDBOX
  return test_support::RunProcess(AS_SANDBOX, options);
#else
  return {};
#endif
}

class E2eSandboxSessionTest : public E2eTest {};

TEST_F(E2eSandboxSessionTest, APortInUseIsAnError) {
  StartSandbox();
  const std::string port = sandbox_->Url().substr(sandbox_->Url().rfind(':') + 1);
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
  EXPECT_EQ(sandbox_->ReadLine(), "host configuration written to " + config_.Path());
  EXPECT_EQ(sandbox_->ReadLine(), "state kept in " + config_.Join("sandbox-state.json"));
  work_.WriteFile("policy.json", kPolicy);
  ASSERT_EQ(Run({"policy-attach", "myapp", "-p", "policy.json"}).status, 0);
  const json before = CfConfig();

  sandbox_.reset();
  StartSandbox();
  test_support::ProcessResult shown = Run({"policy-show", "myapp", "--json"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(json::parse(shown.out)["instanceMaxCount"], 4);
  // The tokens of the first run still work against the second.
  json cf = CfConfig();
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
  const std::string exportLine = sandbox_->ReadLine();
  const std::string certificate = config_.Join("sandbox-certificate.pem");
  EXPECT_EQ(exportLine,
            "  export ORVANECLOUD_CONFIG_HOME=" + config_.Path() + " SSL_CERT_FILE=" + certificate);
  const std::map<std::string, std::string> shell = {{"AS_SERVER", ""},
                                                    {"SSL_CERT_FILE", certificate}};
  const std::string answers =
      "2\n6\n0\n0\n30\n80\n0\n1\n1\n50\n300\n600\n600\n300\nn\nn\npolicy.json\n";
  const json before = CfConfig();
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
  EXPECT_NE(CfConfig()["AccessToken"], before["AccessToken"]);
}

TEST_F(E2eSandboxSessionTest, TheLogRecordsEachRequestWithItsStatusAndNoSecret) {
  const std::string log = work_.Join("requests.log");
  StartSandbox({"--token-ttl-requests", "1", "--http", "--log", log});
  EXPECT_EQ(Run({"policy-show", "java-app"}).status, 0);
  const std::string text = work_.ReadFile("requests.log");
  const std::string space = CfConfig()["SpaceFields"]["GUID"];
  for (const std::string& entry :
       {"GET /v2/spaces/" + space + "/apps?q=name%3Ajava-app 200 ", std::string("/policy 401 "),
        std::string("POST /oauth/token 200 "), std::string("/policy 200 ")}) {
    EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text;
  }
  const std::string token = CfConfig()["AccessToken"].get<std::string>().substr(7);
  EXPECT_EQ(text.find(token), std::string::npos);
  EXPECT_EQ(text.find(CfConfig()["RefreshToken"].get<std::string>()), std::string::npos);
}

TEST_F(E2eSandboxSessionTest, HelpAndArgumentErrors) {
  test_support::ProcessResult shortHelp = runSandbox({"-h"});
  EXPECT_EQ(shortHelp.status, 0);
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
  for (const Case& c : cases) {
    test_support::ProcessResult result = runSandbox(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 2);
  }
  test_support::ProcessResult badWorkload = runSandbox({"--workload", "/nonexistent.csv"});
  EXPECT_EQ(badWorkload.err,
            "as-sandbox: /nonexistent.csv: cannot be read: No such file or directory\n");
  EXPECT_EQ(badWorkload.status, 1);
}

}  // namespace
}  // namespace e2e
