#pragma once

#include <string>
#include <string_view>

namespace sdk::tarvenn::configuration {

// Directories and files shared with the host. Every function reads the
// environment and the file system at the moment of the call; nothing is
// cached.

// The user's home directory: HOME; when that is empty, HOMEDRIVE followed by
// HOMEPATH; when that is empty too, USERPROFILE (possibly empty).
std::string UserHomeDir();

// ORVANECLOUD_CONFIG_HOME when set, unchanged; else ".orvanecloud" in the
// home directory (ORVANECLOUD_HOME/TARVENN_HOME, else UserHomeDir()) when
// that entry exists; else ".tarvenn" there, existing or not. With an empty
// home directory both are relative to the working directory.
std::string ConfigDir();

std::string ConfigFilePath();                        // <config>/config.json
std::string PluginRepoDir();                         // <config>/plugins
std::string PluginDir(std::string_view pluginName);  // <config>/plugins/<name>
std::string CFHome();                                // <config>
std::string CFConfigDir();                           // <config>/.cf
std::string CFConfigFilePath();                      // <config>/.cf/config.json

}  // namespace sdk::tarvenn::configuration
