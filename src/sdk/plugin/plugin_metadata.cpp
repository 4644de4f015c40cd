/*
 * Builds a plug-in's name lists, version text and JSON document; each name list starts with the
 * name, and the three NameAndAliases methods share one helper.
 */
#include "sdk/plugin/plugin_metadata.h"

#include "sdk/common/json/encode.h"

namespace sdk::plugin {

namespace {

std::vector<std::string> nameAndAliases(const std::string& name,
                                        const std::optional<std::vector<std::string>>& aliases) {
  // An absent list adds nothing, and duplicates are kept.
  std::vector<std::string> names{name};
  if (aliases) names.insert(names.end(), aliases->begin(), aliases->end());
  return names;
}

}  // namespace

std::string VersionType::String() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build);
}

std::vector<std::string> Namespace::NameAndAliases() const { return nameAndAliases(Name, Aliases); }

std::vector<std::string> Command::NameAndAliases() const {
  // A filled Aliases wins: with Aliases {"x"} and Alias "y" the result is Name and "x", and "y" is
  // left out.
  if ((!Aliases || Aliases->empty()) && !Alias.empty()) return {Name, Alias};
  return nameAndAliases(Name, Aliases);
}

std::vector<std::string> PluginMetadata::NameAndAliases() const {
  return nameAndAliases(Name, Aliases);
}

std::string EncodeMetadata(const PluginMetadata& metadata) {
  return common::json::Encode(metadata);
}

}  // namespace sdk::plugin
