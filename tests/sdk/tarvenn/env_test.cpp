/*
 * Checks how settings and paths follow from environment variables: which of two names wins, where
 * the home directory comes from and which configuration directory is chosen. ScopedEnv sets a
 * variable, or unsets it when given nullopt, until the end of its block, so nested blocks can try
 * one override after another. PathsTest first clears the variables involved, which keeps the
 * results independent of the machine.
 */
#include "sdk/tarvenn/env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "sdk/tarvenn/configuration/config_dir_fixture.h"
#include "sdk/tarvenn/configuration/config_helpers.h"

namespace sdk::tarvenn {
namespace {

using configuration::testing::ScopedEnv;
using configuration::testing::TempDir;
using configuration::testing::WriteText;

TEST(EnvTest, CurrentNameWinsAndEmptyCountsAsUnset) {
  struct Case {
    // nullopt leaves the variable unset, while "" sets it to an empty value; both must give the
    // same result.
    std::optional<std::string> current, older;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, ""},
      {"", "true", "true"},
      {"/tmp/trace", "true", "/tmp/trace"},
      {std::nullopt, "false", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv current("ORVANECLOUD_TRACE", c.current);
    ScopedEnv older("TARVENN_TRACE", c.older);
    EXPECT_EQ(EnvTrace.Get(), c.expected);
  }
  ScopedEnv twin("TARVENN_CONFIG_HOME", "/somewhere");
  ScopedEnv current("ORVANECLOUD_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(EnvConfigHome.Get(), "");  // the configuration directory has no twin
}

class PathsTest : public ::testing::Test {
 protected:
  // Every variable the paths read, cleared for the test.
  ScopedEnv configHome_{"ORVANECLOUD_CONFIG_HOME", std::nullopt};
  ScopedEnv home_{"ORVANECLOUD_HOME", std::nullopt};
  ScopedEnv oldHome_{"TARVENN_HOME", std::nullopt};
  ScopedEnv userHome_{"HOME", std::nullopt};
  ScopedEnv drive_{"HOMEDRIVE", std::nullopt};
  ScopedEnv path_{"HOMEPATH", std::nullopt};
  ScopedEnv profile_{"USERPROFILE", std::nullopt};
  TempDir dir_;
};

TEST_F(PathsTest, HomeDirectoryComesFromHomeThenTheWindowsVariables) {
  struct Case {
    std::optional<std::string> home, drive, path, profile;
    std::string expected;
  };
  // Drive and path are joined as they are, "C:" and "\Users\ann" giving "C:\Users\ann". The
  // profile differs on purpose, so a wrong order of preference shows.
  const Case cases[] = {
      {"/home/ann", "C:", "\\Users\\ann", "D:\\p", "/home/ann"},
      {"", "C:", "\\Users\\ann", "D:\\p", "C:\\Users\\ann"},
      {std::nullopt, std::nullopt, std::nullopt, "D:\\p", "D:\\p"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv home("HOME", c.home), drive("HOMEDRIVE", c.drive), path("HOMEPATH", c.path),
        profile("USERPROFILE", c.profile);
    EXPECT_EQ(configuration::UserHomeDir(), c.expected);
  }
}

TEST_F(PathsTest, ConfigurationDirectoryChoice) {
  ScopedEnv home("HOME", dir_.Path());
  EXPECT_EQ(configuration::ConfigDir(), dir_.Path(".tarvenn"));  // neither exists
  WriteText(dir_.Path(".orvanecloud"), "a plain file counts as existing");
  EXPECT_EQ(configuration::ConfigDir(), dir_.Path(".orvanecloud"));

  {
    // Wins over HOME, although HOME holds an existing .orvanecloud. Nothing exists under "other",
    // so the .tarvenn name is used again, and the trailing slash is not doubled.
    ScopedEnv override("TARVENN_HOME", dir_.Path("other/"));
    EXPECT_EQ(configuration::ConfigDir(), dir_.Path("other/.tarvenn"));
  }
  {
    ScopedEnv configHome("ORVANECLOUD_CONFIG_HOME", "/missing//dir/");
    // The directory is returned as given, but paths built from it are tidied: "/missing//dir/"
    // leads to "/missing/dir/config.json". It need not exist.
    EXPECT_EQ(configuration::ConfigDir(), "/missing//dir/");  // unchanged
    EXPECT_EQ(configuration::ConfigFilePath(), "/missing/dir/config.json");
    EXPECT_EQ(configuration::CFConfigFilePath(), "/missing/dir/.cf/config.json");
    EXPECT_EQ(configuration::PluginDir("auto-scaling"), "/missing/dir/plugins/auto-scaling");
  }
  {
    // An empty HOME leaves no home directory at all, so only the bare directory name remains.
    ScopedEnv noHome("HOME", "");
    EXPECT_EQ(configuration::ConfigDir(), ".tarvenn");  // relative to the working directory
  }
}

}  // namespace
}  // namespace sdk::tarvenn
