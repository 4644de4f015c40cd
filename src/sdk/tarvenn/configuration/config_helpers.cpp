/*
 * Works out where the configuration files and plugins live, from environment variables and one
 * check of the file system. The other paths build on ConfigDir, so a change of its answer moves
 * them all together.
 */
#include "sdk/tarvenn/configuration/config_helpers.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/tarvenn/env.h"

namespace sdk::tarvenn::configuration {
namespace {

using common::file_helpers::JoinPath;

constexpr std::string_view kConfigDirName = ".orvanecloud";
constexpr std::string_view kOldConfigDirName = ".tarvenn";
constexpr std::string_view kConfigFileName = "config.json";

std::string homeDir() {
  std::string home = EnvHome.Get();
  return home.empty() ? UserHomeDir() : home;
}

}  // namespace

std::string UserHomeDir() {
  std::string home = GetEnv("HOME");
  if (!home.empty()) return home;
  // Joined without a separator, as HOMEPATH brings its own: "C:" and "\Users\me" give
  // "C:\Users\me".
  home = GetEnv("HOMEDRIVE") + GetEnv("HOMEPATH");
  if (!home.empty()) return home;
  return GetEnv("USERPROFILE");
}

std::string ConfigDir() {
  std::string configHome = EnvConfigHome.Get();
  if (!configHome.empty()) return configHome;
  std::string home = homeDir();
  std::string current = JoinPath({home, kConfigDirName});
  // The older name is the fallback, so with neither directory present the answer is ".tarvenn".
  if (common::file_helpers::FileExists(current)) return current;
  return JoinPath({home, kOldConfigDirName});
}

std::string ConfigFilePath() { return JoinPath({ConfigDir(), kConfigFileName}); }

std::string PluginRepoDir() { return JoinPath({ConfigDir(), "plugins"}); }

std::string PluginDir(std::string_view pluginName) {
  return JoinPath({PluginRepoDir(), pluginName});
}

std::string CFHome() { return ConfigDir(); }

// The extra level keeps the two config.json files apart, since CFHome and ConfigDir are the same
// directory.
std::string CFConfigDir() { return JoinPath({CFHome(), ".cf"}); }

std::string CFConfigFilePath() { return JoinPath({CFConfigDir(), kConfigFileName}); }

}  // namespace sdk::tarvenn::configuration
