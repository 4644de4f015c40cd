/*
 * Checks what a plug-in learns about its host through PluginContext, which answers from the core
 * config.json, from .cf/config.json and from environment variables. Open writes both files and
 * then builds a context over their directory, so a test is two pieces of JSON and the answers
 * expected from them. The fixture clears the trace and colour variables first, since values set in
 * the shell that runs the tests would win over the files.
 */
#include "sdk/plugin/plugin_context.h"

#include <gtest/gtest.h>

#include <optional>

#include "sdk/tarvenn/configuration/config_dir_fixture.h"
#include "sdk/tarvenn/configuration/config_helpers.h"

namespace sdk::plugin {

namespace {

using tarvenn::configuration::testing::ErrorLog;
using tarvenn::configuration::testing::ScopedEnv;
using tarvenn::configuration::testing::TempDir;
using tarvenn::configuration::testing::WriteText;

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

  // With nullopt the variable is unset for the length of the test, and the destructor puts back
  // what was there. Both name prefixes have to be cleared, as either can override the files.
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
  // The core endpoint is empty in all four cases. From SDKVersion 0.1.1 on that empty value is the
  // answer; with 0.1.0, or without a version, the CF target is given in its place.
  const Case cases[] = {
      {"0.3.0", ""}, {"0.1.1", ""}, {"0.1.0", "https://api.cf"}, {"", "https://api.cf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdkVersion);
    std::unique_ptr<PluginContext> context =
        Open(std::string(R"({"APIEndpoint": "", "SDKVersion": ")") + c.sdkVersion + "\"}",
             R"({"ConfigVersion": 3, "Target": "https://api.cf"})");
    EXPECT_EQ(context->APIEndpoint(), c.expected);
    EXPECT_EQ(context->HasAPIEndpoint(), *c.expected != '\0');
    // The CF view reads its own file, so the core version makes no difference to it.
    EXPECT_EQ(context->CF().APIEndpoint(), "https://api.cf");
  }
}

TEST_F(PluginContextTest, EnvironmentTakesPrecedenceForTraceAndColor) {
  std::unique_ptr<PluginContext> context =
      Open(R"({"Trace": "true", "ColorEnabled": "false"})", R"({"ConfigVersion": 3})");
  EXPECT_EQ(context->Trace(), "true");
  EXPECT_EQ(context->ColorEnabled(), "false");
  // Set after the context has already answered from the files, so the variables must be looked up
  // again on later calls, not remembered from the start. One variable uses the ORVANECLOUD prefix
  // and the other the TARVENN prefix, which covers both spellings.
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
  // The CF token alone counts as a login for the context and for its CF view. The IAM token alone
  // counts for the context but not for the CF view.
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
  // The file holds the opposite setting, CheckCLIVersionDisabled, so true there reads as false
  // here.
  EXPECT_FALSE(context->VersionCheckEnabled());
  EXPECT_TRUE(context->CF().HasTargetedSpace());
  EXPECT_EQ(context->CF().CurrentSpace().GUID, "space-1");
  EXPECT_EQ(context->CF().UAAToken(), "bearer abc");
  // The plug-in directory is the config directory with "plugins" and the plug-in's name appended.
  EXPECT_EQ(context->PluginDirectory(), dir_.Path("plugins/auto-scaling"));
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(PluginContextTest, BuiltFromTheEnvironment) {
  WriteText(dir_.Path("config.json"), R"({"Locale": "ko_KR"})");
  // This must be set before the two calls below, which take the directory from the environment
  // instead of receiving a path.
  ScopedEnv configHome("ORVANECLOUD_CONFIG_HOME", dir_.Path());
  std::unique_ptr<PluginContext> context =
      createPluginContext(tarvenn::configuration::PluginDir("auto-scaling"),
                          tarvenn::configuration::NewCoreConfig(errors_.Handler()));
  EXPECT_EQ(context->Locale(), "ko_KR");
  EXPECT_EQ(context->PluginDirectory(), dir_.Path("plugins/auto-scaling"));
}

}  // namespace
}  // namespace sdk::plugin
