// The auto-scaling service's address, from AS_SERVER or derived from the
// Cloud Foundry API endpoint, through the executable.

#include <gtest/gtest.h>

#include <string>

#include "policy_command_fixture.h"

namespace {

using policy_commands::kPolicyPath;

class ServiceEndpointTest : public policy_commands::PolicyCommandTest {
 protected:
  void SetUp() override {
    PolicyCommandTest::SetUp();
    // The lookup is answered wherever it arrives; what counts here is the
    // path of the service request.
    server_.Handle([](const test_support::RecordedRequest& request) {
      if (request.path.ends_with(policy_commands::kAppsPath)) {
        return policy_commands::reply(200, policy_commands::kAppFound);
      }
      if (request.path == kPolicyPath)
        return policy_commands::reply(200, R"({"instance_min_count":1})");
      return policy_commands::reply(404, "");
    });
  }

  // policy-show with AS_SERVER set to `server` (unset when empty) and the
  // Cloud Foundry API endpoint `cfApiEndpoint`.
  test_support::ProcessResult Show(const std::string& server, const std::string& cfApiEndpoint) {
    test_support::HostLogin login;
    login.locale = "en_US";
    login.sslDisabled = true;
    login.cfApiEndpoint = cfApiEndpoint;
    test_support::WriteHostConfig(config_.Path(), login);
    test_support::ProcessOptions options;
    options.args = {"policy-show", "myapp", "--json"};
    options.env = test_support::HostEnvironment(config_.Path());
    if (!server.empty()) options.env["AS_SERVER"] = server;
    options.env["ORVANECLOUD_COLOR"] = "false";
    options.env["LANG"] = "C";
    return test_support::RunAutoScaling(options);
  }
};

// Every path begins with "/", so a trailing slash of the endpoint would
// double it; it is dropped whether the endpoint was given or derived.
TEST_F(ServiceEndpointTest, TrailingSlashesOfTheEndpointAreDropped) {
  struct Case {
    std::string server;
    std::string cfApiEndpoint;
  };
  const Case cases[] = {
      {server_.Url() + "/", server_.Url()},
      {server_.Url() + "///", server_.Url()},
      {"", server_.Url() + "/"},  // no "api" in 127.0.0.1: the same address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server + " " + c.cfApiEndpoint);
    const std::size_t before = server_.Requests().size();
    const test_support::ProcessResult result = Show(c.server, c.cfApiEndpoint);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const std::vector<test_support::RecordedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().path, kPolicyPath);
  }
}

}  // namespace
