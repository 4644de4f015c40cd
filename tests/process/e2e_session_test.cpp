// Login state, tracing and certificates, end to end against as-sandbox.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "process/e2e_sandbox.h"

namespace e2e {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr const char* kShowStart = "The auto-scaling policy is now ENABLED.\n";

// The plug-in refreshes tokens through the platform's default HTTPS client,
// which verifies certificates whatever the host configuration says; the
// refresh tests therefore talk plain HTTP to the sandbox.
class E2eSessionTest : public E2eTest {
 protected:
  // Changes one member of a configuration file, keeping the others.
  void Edit(const std::string& file, const std::string& key, const ordered_json& value) {
    ordered_json content = ordered_json::parse(config_.ReadFile(file));
    content[key] = value;
    config_.WriteFile(file, content.dump(2));
  }

  static std::string bareToken(const json& cf) {
    return cf["AccessToken"].get<std::string>().substr(std::string("bearer ").size());
  }
};

TEST_F(E2eSessionTest, ExpiredTokenIsRefreshedStoredAndTheRequestRetried) {
  StartSandbox({"--http", "--token-ttl-requests", "1"});
  const json before = CfConfig();
  // The application lookup spends the token's one request; the policy
  // request then gets 401, and the plug-in refreshes and retries.
  test_support::ProcessResult show = Run({"policy-show", "java-app"});
  EXPECT_EQ(show.err, "");
  EXPECT_EQ(show.out.substr(0, std::string(kShowStart).size()), kShowStart);
  EXPECT_EQ(show.status, 0);

  const json after = CfConfig();
  EXPECT_NE(after["AccessToken"], before["AccessToken"]);
  EXPECT_EQ(after["AccessToken"].get<std::string>().rfind("bearer ", 0), 0u);
  EXPECT_NE(after["RefreshToken"], before["RefreshToken"]);
  EXPECT_EQ(after["SpaceFields"], before["SpaceFields"]);
  EXPECT_EQ(after["Target"], before["Target"]);
}

// The 401 answers carry the services' own error bodies; the refresh's
// message, which tells the user what to do, wins over them.
TEST_F(E2eSessionTest, RefusedRefreshLeavesTheTokensAndSaysTheLoginExpired) {
  StartSandbox({"--http", "--token-ttl-requests", "1"});
  Edit(".cf/config.json", "RefreshToken", "revoked");
  const json before = CfConfig();
  const std::string expired =
      "\nYour login state has expired. Use 'tn login' to relogin and try again.\n";
  test_support::ProcessResult show = Run({"policy-show", "java-app"});
  EXPECT_EQ(show.out, "");
  EXPECT_EQ(show.err,
            "FAILED\nError when trying to get auto-scaling policy of application 'java-app'.\n"
            "Error: " +
                expired + "\n\n");
  EXPECT_EQ(show.status, 1);
  // The token has served its one request: the application lookup is refused.
  test_support::ProcessResult lookup = Run({"policy-show", "java-app"});
  EXPECT_EQ(lookup.err, "FAILED\n" + expired + "\n\n");
  EXPECT_EQ(lookup.status, 1);
  EXPECT_EQ(CfConfig(), before);
}

TEST_F(E2eSessionTest, TraceFileRecordsEveryExchangeWithCredentialsMasked) {
  StartSandbox({"--http", "--token-ttl-requests", "1"});
  const json before = CfConfig();
  const std::string trace = work_.Join("trace.log");
  test_support::ProcessResult show =
      Run({"policy-show", "java-app"}, "", {{"ORVANECLOUD_TRACE", trace}});
  EXPECT_EQ(show.err, "");
  EXPECT_EQ(show.status, 0);
  const json after = CfConfig();

  const std::string log = work_.ReadFile("trace.log");
  EXPECT_NE(log.find("REQUEST:"), std::string::npos) << log;
  EXPECT_NE(log.find("RESPONSE:"), std::string::npos) << log;
  EXPECT_NE(log.find("Authorization: [PRIVATE DATA HIDDEN]"), std::string::npos) << log;
  EXPECT_NE(log.find("/v2/spaces/"), std::string::npos);
  EXPECT_NE(log.find("/v1/autoscaler/apps/"), std::string::npos);
  for (const std::string& secret :
       {bareToken(before), bareToken(after), before["RefreshToken"].get<std::string>(),
        after["RefreshToken"].get<std::string>()}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "credential in the trace: " << secret;
  }
}

TEST_F(E2eSessionTest, SelfSignedCertificateIsRefusedUnlessVerificationIsOff) {
  StartSandbox({"--ssl-verify"});
  const std::string host = sandbox_->Url().substr(std::string("https://").size());
  test_support::ProcessResult refused = Run({"policy-show", "java-app"});
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "FAILED\nReceived invalid SSL certificate from " + host + " - unknown authority\n\n");
  EXPECT_EQ(refused.status, 1);

  Edit("config.json", "SSLDisabled", true);
  test_support::ProcessResult accepted = Run({"policy-show", "java-app"});
  EXPECT_EQ(accepted.out.substr(0, std::string(kShowStart).size()), kShowStart);
  EXPECT_EQ(accepted.status, 0);
}

}  // namespace
}  // namespace e2e
