/*
 * Has WriteHostConfig write a configuration and reads back its two JSON files, one in the
 * directory itself and one under .cf, to check that options, target address and tokens land in the
 * right members and that the second file's permissions are narrow.
 */
#include "sandbox/server/host_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace sandbox {
namespace {

using nlohmann::json;

TEST(HostConfigTest, WritesALoggedInTargetedConfigurationForTheOwnerOnly) {
  test_support::TempDir temp;
  // This directory does not exist yet, so the call has to create it and .cf.
  const std::filesystem::path directory = std::filesystem::path(temp.Path()) / "config";
  Options options;
  options.locale = "fr_FR";
  TokenPair tokens{"header.payload.signature", "refresh-1", 3600};
  ASSERT_EQ(WriteHostConfig(directory.string(), "https://127.0.0.1:9", tokens, options),
            std::nullopt);
  json core = json::parse(std::ifstream(directory / "config.json"));
  json cf = json::parse(std::ifstream(directory / ".cf" / "config.json"));
  EXPECT_EQ(core["SSLDisabled"], true);
  EXPECT_EQ(core["Locale"], "fr_FR");
  EXPECT_EQ(cf["ConfigVersion"], 3);
  EXPECT_EQ(cf["Target"], "https://127.0.0.1:9");
  EXPECT_EQ(cf["AuthorizationEndpoint"], "https://127.0.0.1:9");
  EXPECT_EQ(cf["AccessToken"], "bearer header.payload.signature");
  EXPECT_EQ(cf["RefreshToken"], "refresh-1");
  EXPECT_EQ(cf["SpaceFields"]["GUID"], options.spaceGuid);
  EXPECT_FALSE(cf["APIVersion"].get<std::string>().empty());
  // Masking with all leaves the nine permission bits and the set-id and sticky bits; exactly 0600
  // must remain.
  const auto mode = std::filesystem::status(directory / ".cf" / "config.json").permissions();
  EXPECT_EQ(mode & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace sandbox
