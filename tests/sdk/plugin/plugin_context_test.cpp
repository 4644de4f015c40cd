#include "sdk/plugin/plugin_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "sdk/common/rest/curl_transport.h"
#include "sdk/tarvenn/configuration/config_dir_fixture.h"
#include "sdk/tarvenn/configuration/config_helpers.h"
#include "support/loopback_https_server.h"

namespace sdk::plugin {

namespace {

using tarvenn::configuration::testing::ErrorLog;
using tarvenn::configuration::testing::ReadText;
using tarvenn::configuration::testing::ScopedEnv;
using tarvenn::configuration::testing::TempDir;
using tarvenn::configuration::testing::WriteText;
using test_support::Certificates;
using test_support::LoopbackHttpsServer;

TEST(CompareVersionTest, ComparesPieceByPiece) {
  struct Case {
    std::string_view left, right;
    int expected;
  };
  const Case cases[] = {
      {"0.1.1", "0.1.1.0", 0}, {"", "0.0", 0},        {"0.2", "0.1.9", 1},
      {"0.1.9", "0.2", -1},    {"0.3.0", "0.1.1", 1}, {"0.1.0", "0.1.1", -1},
      {"1.x.5", "1.0.5", 0},   {"10", "9", 1},        {"1..2", "1.0.2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " vs " + std::string(c.right));
    EXPECT_EQ(compareVersion(c.left, c.right), c.expected);
  }
}

class PluginContextTest : public ::testing::Test {
 protected:
  std::unique_ptr<PluginContext> Open(const std::string& core, const std::string& cf) {
    WriteText(dir_.Path("config.json"), core);
    WriteText(dir_.Path(".cf/config.json"), cf);
    return NewPluginContextForConfigDir(dir_.Path(), "auto-scaling", errors_.Handler());
  }

  ScopedEnv trace_{"ORVANECLOUD_TRACE", std::nullopt};
  ScopedEnv oldTrace_{"TARVENN_TRACE", std::nullopt};
  ScopedEnv color_{"ORVANECLOUD_COLOR", std::nullopt};
  ScopedEnv oldColor_{"TARVENN_COLOR", std::nullopt};
  TempDir dir_;
  ErrorLog errors_;
};

TEST_F(PluginContextTest, APIEndpointDependsOnTheCoreFileSDKVersion) {
  struct Case {
    const char* sdkVersion;
    const char* expected;
  };
  const Case cases[] = {
      {"0.3.0", ""}, {"0.1.1", ""}, {"0.1.0", "https://api.cf"}, {"", "https://api.cf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdkVersion);
    std::unique_ptr<PluginContext> context =
        Open(std::string(R"({"APIEndpoint": "", "SDKVersion": ")") + c.sdkVersion + "\"}",
             R"({"ConfigVersion": 3, "Target": "https://api.cf"})");
    EXPECT_EQ(context->APIEndpoint(), c.expected);
    EXPECT_EQ(context->HasAPIEndpoint(), *c.expected != '\0');
    EXPECT_EQ(context->CF().APIEndpoint(), "https://api.cf");
  }
}

TEST_F(PluginContextTest, EnvironmentTakesPrecedenceForTraceAndColor) {
  std::unique_ptr<PluginContext> context =
      Open(R"({"Trace": "true", "ColorEnabled": "false"})", R"({"ConfigVersion": 3})");
  EXPECT_EQ(context->Trace(), "true");
  EXPECT_EQ(context->ColorEnabled(), "false");
  ScopedEnv trace("ORVANECLOUD_TRACE", "/tmp/trace.log");
  ScopedEnv color("TARVENN_COLOR", "true");
  EXPECT_EQ(context->Trace(), "/tmp/trace.log");
  EXPECT_EQ(context->ColorEnabled(), "true");
}

TEST_F(PluginContextTest, LoggedInWithEitherToken) {
  struct Case {
    const char* core;
    const char* cf;
    bool loggedIn, cfLoggedIn;
  };
  const Case cases[] = {
      {R"({})", R"({"ConfigVersion": 3, "AccessToken": "bearer u"})", true, true},
      {R"({"IAMToken": "bearer i"})", R"({"ConfigVersion": 3})", true, false},
      {R"({})", R"({"ConfigVersion": 3})", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.core) + c.cf);
    std::unique_ptr<PluginContext> context = Open(c.core, c.cf);
    EXPECT_EQ(context->IsLoggedIn(), c.loggedIn);
    EXPECT_EQ(context->CF().IsLoggedIn(), c.cfLoggedIn);
  }
}

TEST_F(PluginContextTest, AnswersFromTheHostFiles) {
  std::unique_ptr<PluginContext> context =
      Open(R"({"Locale": "fr_FR", "SSLDisabled": true, "CheckCLIVersionDisabled": true})",
           R"({"ConfigVersion": 3, "AccessToken": "bearer abc",
          "SpaceFields": {"GUID": "space-1", "Name": "dev", "AllowSSH": true}})");
  EXPECT_EQ(context->Locale(), "fr_FR");
  EXPECT_TRUE(context->IsSSLDisabled());
  EXPECT_FALSE(context->VersionCheckEnabled());
  EXPECT_TRUE(context->CF().HasTargetedSpace());
  EXPECT_EQ(context->CF().CurrentSpace().GUID, "space-1");
  EXPECT_EQ(context->CF().UAAToken(), "bearer abc");
  EXPECT_EQ(context->PluginDirectory(), dir_.Path("plugins/auto-scaling"));
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(PluginContextTest, BuiltFromTheEnvironment) {
  WriteText(dir_.Path("config.json"), R"({"Locale": "ko_KR"})");
  ScopedEnv configHome("ORVANECLOUD_CONFIG_HOME", dir_.Path());
  std::unique_ptr<PluginContext> context =
      createPluginContext(tarvenn::configuration::PluginDir("auto-scaling"),
                          tarvenn::configuration::NewCoreConfig(errors_.Handler()));
  EXPECT_EQ(context->Locale(), "ko_KR");
  EXPECT_EQ(context->PluginDirectory(), dir_.Path("plugins/auto-scaling"));
}

// The refreshes go through the process-wide default client, which here
// trusts the test authority and verifies certificates as in a real run.
class TokenRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::rest::SetDefaultTransport(std::make_shared<common::rest::CurlTransport>(
        common::rest::CurlOptions{true, false, Certificates().caPem}));
  }
  void TearDown() override { common::rest::SetDefaultTransport(nullptr); }

  std::unique_ptr<PluginContext> Open(const std::string& core, const std::string& cf = "{}") {
    WriteText(dir_.Path("config.json"), core);
    WriteText(dir_.Path(".cf/config.json"), cf);
    return NewPluginContextForConfigDir(dir_.Path(), "auto-scaling", errors_.Handler());
  }
  std::string CoreFile() const { return ReadText(dir_.Path("config.json")); }
  std::string CFFile() const { return ReadText(dir_.Path(".cf/config.json")); }

  // A core file whose IAM endpoint is `endpoint` (none when empty).
  static std::string iamCore(const std::string& endpoint) {
    std::string core = R"({"IAMToken": "Bearer old-access", "IAMRefreshToken": "iam-refresh-1",
        "Locale": "de_DE", "Unmodelled": {"kept": true})";
    if (!endpoint.empty()) core += R"(, "IAMEndpoint": ")" + endpoint + "\"";
    return core + "}";
  }

  static constexpr const char* kNewTokens =
      R"({"access_token": "new-access", "refresh_token": "new-refresh",
          "token_type": "Bearer", "expiration": 4102444800})";

  ScopedEnv iamEndpoint_{"IAM_ENDPOINT", std::nullopt};
  TempDir dir_;
  ErrorLog errors_;
  LoopbackHttpsServer iam_;
};

TEST_F(TokenRefreshTest, IAMRefreshStoresBothTokensAndKeepsEveryOtherKey) {
  iam_.Reply(200, kNewTokens);
  std::unique_ptr<PluginContext> context = Open(iamCore(iam_.Url()));

  common::Result<std::string> authorization = context->RefreshIAMToken();

  ASSERT_TRUE(authorization.has_value()) << authorization.error().Message();
  EXPECT_EQ(*authorization, "Bearer new-access");
  EXPECT_EQ(context->IAMToken(), "Bearer new-access");
  EXPECT_EQ(context->IAMRefreshToken(), "new-refresh");
  const std::vector<test_support::RecordedRequest> requests = iam_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/identity/token");
  EXPECT_NE(requests[0].body.find("grant_type=refresh_token"), std::string::npos);
  EXPECT_NE(requests[0].body.find("refresh_token=iam-refresh-1"), std::string::npos);
  EXPECT_TRUE(requests[0].Header("Authorization").starts_with("Basic "));
  const std::string core = CoreFile();
  EXPECT_NE(core.find(R"("IAMToken": "Bearer new-access")"), std::string::npos) << core;
  EXPECT_NE(core.find(R"("IAMRefreshToken": "new-refresh")"), std::string::npos) << core;
  EXPECT_NE(core.find(R"("Unmodelled": {)"), std::string::npos) << core;
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(TokenRefreshTest, IAMEndpointFromTheEnvironmentWinsOverTheFile) {
  const std::string closed =
      "https://127.0.0.1:" + std::to_string(test_support::ClosedLoopbackPort());
  struct Case {
    const char* name;
    std::optional<std::string> environment;
    std::string file;
  };
  const Case cases[] = {
      {"unset: the file's", std::nullopt, iam_.Url()},
      {"set: the environment's", iam_.Url(), closed},
      {"empty: the file's", std::string(), iam_.Url()},
  };
  iam_.Reply(200, kNewTokens);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv environment("IAM_ENDPOINT", c.environment);
    const std::size_t before = iam_.Requests().size();
    common::Result<std::string> authorization = Open(iamCore(c.file))->RefreshIAMToken();
    ASSERT_TRUE(authorization.has_value()) << authorization.error().Message();
    EXPECT_EQ(iam_.Requests().size(), before + 1);
  }
}

TEST_F(TokenRefreshTest, IAMRefreshWithoutAnEndpointSendsNothing) {
  const std::string core = iamCore("");
  std::unique_ptr<PluginContext> context = Open(core);
  common::Result<std::string> authorization = context->RefreshIAMToken();
  ASSERT_FALSE(authorization.has_value());
  EXPECT_EQ(authorization.error().Message(), "IAM endpoint is not set");
  EXPECT_EQ(CoreFile(), core);
}

TEST_F(TokenRefreshTest, RefusedIAMRefreshStoresNothing) {
  iam_.Reply(400,
             R"({"errorCode": "TNNIM0407E", "errorMessage": "Provided refresh token is invalid"})");
  const std::string core = iamCore(iam_.Url());
  std::unique_ptr<PluginContext> context = Open(core);
  common::Result<std::string> authorization = context->RefreshIAMToken();
  ASSERT_FALSE(authorization.has_value());
  EXPECT_EQ(authorization.error().Kind(), common::ErrorKind::kInvalidToken);
  EXPECT_EQ(authorization.error().Message(), "Invalid token: Provided refresh token is invalid");
  EXPECT_EQ(context->IAMToken(), "Bearer old-access");
  EXPECT_EQ(CoreFile(), core);
}

TEST_F(TokenRefreshTest, BothRefreshesVerifyCertificatesWhateverTheHostFilesSay) {
  LoopbackHttpsServer selfSigned(Certificates().selfSigned);
  selfSigned.Reply(200, kNewTokens);
  const std::string core = R"({"SSLDisabled": true, "IAMRefreshToken": "iam-refresh-1",
      "IAMEndpoint": ")" + selfSigned.Url() +
                           "\"}";
  const std::string cf =
      R"({"ConfigVersion": 3, "SSLDisabled": true, "Target": "https://api.example.com",
      "APIVersion": "2.150.0", "RefreshToken": "uaa-refresh-1",
      "AuthorizationEndpoint": ")" +
      selfSigned.Url() + "\"}";
  std::unique_ptr<PluginContext> context = Open(core, cf);
  ASSERT_TRUE(context->IsSSLDisabled());
  struct Case {
    const char* name;
    common::Result<std::string> (*refresh)(PluginContext&);
  };
  const Case cases[] = {
      {"UAA", [](PluginContext& c) { return c.CF().RefreshUAAToken(); }},
      {"IAM", [](PluginContext& c) { return c.RefreshIAMToken(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::Result<std::string> authorization = c.refresh(*context);
    ASSERT_FALSE(authorization.has_value());
    EXPECT_EQ(authorization.error().Failure(), common::NetworkFailure::kUnknownAuthority)
        << authorization.error().Message();
  }
  EXPECT_TRUE(selfSigned.Requests().empty());  // no request crossed the refused handshake
  EXPECT_EQ(CoreFile(), core);
  EXPECT_EQ(CFFile(), cf);
}

}  // namespace
}  // namespace sdk::plugin
