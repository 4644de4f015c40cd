#pragma once

// The peers of the policy commands on one HTTPS server on 127.0.0.1: the
// Cloud Foundry application lookup of the targeted space ("space-guid") and
// the auto-scaling service (through AS_SERVER). The executable runs with a
// logged-in user, English texts and no colours unless a test asks for them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/host_config.h"
#include "support/loopback_https_server.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace policy_commands {

// Application lookup answers: one application with the GUID "app-guid",
// and none at all.
inline constexpr char kAppFound[] =
    R"({"total_results":1,"resources":[{"metadata":{"guid":"app-guid"}}]})";
inline constexpr char kNoApp[] = R"({"total_results":0,"resources":[]})";

inline constexpr char kAppsPath[] = "/v2/spaces/space-guid/apps";
inline constexpr char kPolicyPath[] = "/v1/autoscaler/apps/app-guid/policy";
inline constexpr char kStatusPath[] = "/v1/autoscaler/apps/app-guid/policy/status";

// Default values of policy-create's rules (one rule type, memory), and the
// answers to its questions that make one rule from them and no schedule; the
// answer to the last question, where to save the policy, follows them.
inline constexpr char kCreateDefaults[] = R"({
  "policyTriggers": [{
    "statWindow": "300,60,3600,seconds", "breachDuration": "600,60,3600,seconds",
    "instanceStepCountDown": "1,1,x,instance(s)/percent",
    "instanceStepCountUp": "2,1,x,instance(s)/percent",
    "stepDownCoolDownSecs": "600,60,3600,seconds", "stepUpCoolDownSecs": "300,60,3600,seconds",
    "thresholds": {"Memory": {"lowerThreshold": "30,1,100,%", "upperThreshold": "80,1,100,%"}},
    "scaleInAdjustment": "changeCapacity", "scaleOutAdjustment": "changeCapacity"
  }],
  "AppType-Metric-Mapping": {"Java": ["Memory", "JVMHeapUsage"], "default": ["Memory", "Throughput"]}
})";
inline constexpr char kCreateAnswers[] = "2\n4\n1\n1\n40\n90\n0\n\n1\n150\n\n\n\n\nn\n\n";

// An answer of `status` with a JSON `body`.
inline test_support::ScriptedReply reply(int status, std::string body) {
  test_support::ScriptedReply answer;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

// What the colour sequences of the console look like.
inline std::string cyan(const std::string& text) { return "\x1b[36;1m" + text + "\x1b[0m"; }

class PolicyCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseLocale("en_US");
    server_.Handle([this](const test_support::RecordedRequest& request) {
      if (request.path == kAppsPath) return appsReply_;
      auto served = serviceReplies_.find(request.method + " " + request.path);
      if (served != serviceReplies_.end()) return served->second;
      return reply(404, "");
    });
  }

  // Logs the user in (again) with `locale` as the host's language.
  void UseLocale(const std::string& locale) {
    test_support::HostLogin login;
    login.locale = locale;
    login.sslDisabled = true;
    login.cfApiEndpoint = server_.Url();
    test_support::WriteHostConfig(config_.Path(), login);
  }

  // Answers `method` on `path` of the service with `status` and `body`.
  void Serve(const std::string& method, const std::string& path, int status, std::string body) {
    serviceReplies_[method + " " + path] = reply(status, std::move(body));
  }

  // How Run starts the executable, for a test that adds input or settings.
  test_support::ProcessOptions Options(std::vector<std::string> args, bool colours = false) const {
    test_support::ProcessOptions options;
    options.args = std::move(args);
    options.env = test_support::HostEnvironment(config_.Path());
    options.env["AS_SERVER"] = server_.Url();
    options.env["ORVANECLOUD_COLOR"] = colours ? "true" : "false";
    options.env["LANG"] = std::string("C");
    return options;
  }

  test_support::ProcessResult Run(std::vector<std::string> args, bool colours = false,
                                  std::string workingDirectory = "", std::string input = "") {
    test_support::ProcessOptions options = Options(std::move(args), colours);
    options.workingDirectory = std::move(workingDirectory);
    options.stdinText = std::move(input);
    return test_support::RunAutoScaling(options);
  }

  // "METHOD path?query" of every request the server received, in order.
  std::vector<std::string> RequestLines() const {
    std::vector<std::string> lines;
    for (const test_support::RecordedRequest& request : server_.Requests()) {
      lines.push_back(request.method + " " + request.path +
                      (request.query.empty() ? "" : "?" + request.query));
    }
    return lines;
  }

  // A run that succeeded with exactly `out` and nothing on the error stream.
  static void ExpectSuccess(const test_support::ProcessResult& result, const std::string& out) {
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, out);
  }

  // A run that failed with the "FAILED" block of `message` and no output.
  static void ExpectFailure(const test_support::ProcessResult& result, const std::string& message) {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "FAILED\n" + message + "\n\n");
    EXPECT_EQ(result.status, 1);
  }

  // The request line of the lookup of the application "myapp".
  static std::string LookupLine() { return std::string("GET ") + kAppsPath + "?q=name%3Amyapp"; }

  test_support::LoopbackHttpsServer server_;
  test_support::TempDir config_;  // also HOME
  test_support::ScriptedReply appsReply_ = reply(200, kAppFound);
  std::map<std::string, test_support::ScriptedReply> serviceReplies_;
};

}  // namespace policy_commands
