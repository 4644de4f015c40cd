// Many runs at once against as-sandbox after the login's access token has
// expired: the refresh token serves once, so only one run may spend it; the
// others find the new tokens in the file and use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "process/e2e_sandbox.h"

namespace e2e {
namespace {

using nlohmann::json;

// Every run asks two requests: the application lookup and the history.
constexpr int kRuns = 20;
constexpr int kRequestsPerRun = 2;

TEST_F(E2eTest, ParallelRunsAfterAnExpiryAllSucceedWithOneRefresh) {
  // A token serves as many requests as all runs ask; a plain HTTP sandbox,
  // because the refresh verifies certificates whatever the host file says.
  const std::string ttl = std::to_string(kRuns * kRequestsPerRun);
  StartSandbox({"--http", "--token-ttl-requests", ttl});
  const json before = CfConfig();
  // Spend the login's token.
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_EQ(Run({"history-show", "java-app", "--json"}).status, 0);
  }
  ASSERT_EQ(CfConfig()["AccessToken"], before["AccessToken"]);

  std::vector<test_support::ProcessResult> results(kRuns);
  std::vector<std::thread> runs;
  for (int run = 0; run < kRuns; ++run) {
    runs.emplace_back([this, &results, run] {
      results[run] = Run({"history-show", "java-app", "--json"});
    });
  }
  for (std::thread& run : runs) run.join();
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    // A run that waits more than a moment for another's refresh says so; on
    // a busy machine any of them may. Nothing else reaches standard error.
    std::string err = results[run].err;
    const std::string waiting = "Waiting for another process that is refreshing the login in ";
    if (err.rfind(waiting, 0) == 0 && std::count(err.begin(), err.end(), '\n') == 1 &&
        err.back() == '\n') {
      err.clear();
    }
    EXPECT_EQ(err, "");
    EXPECT_EQ(results[run].status, 0);
  }

  json after = json::parse(config_.ReadFile(".cf/config.json"), nullptr, false);
  ASSERT_FALSE(after.is_discarded()) << "the file is no longer JSON";
  EXPECT_NE(after["AccessToken"], before["AccessToken"]);
  EXPECT_NE(after["RefreshToken"], before["RefreshToken"]);
  EXPECT_EQ(after["SpaceFields"], before["SpaceFields"]);
}

}  // namespace
}  // namespace e2e
