#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::plugin {

// A plug-in's version: major, minor and build number.
struct VersionType {
  std::int64_t Major = 0;
  std::int64_t Minor = 0;
  std::int64_t Build = 0;

  // "major.minor.build", also "0.0.0".
  std::string String() const;

  friend bool operator==(const VersionType&, const VersionType&) = default;

  static constexpr std::string_view kJsonName = "VersionType";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("Major", self.Major);
    fields("Minor", self.Minor);
    fields("Build", self.Build);
  }
};

// A life-cycle label of a namespace or command.
using Stage = std::string;
inline constexpr std::string_view kStageDeprecated = "deprecated";

// A command flag as the host shows it. Name is written without dashes.
struct Flag {
  std::string Name{};
  std::string Description{};
  bool HasValue = false;
  bool Hidden = false;

  friend bool operator==(const Flag&, const Flag&) = default;

  static constexpr std::string_view kJsonName = "Flag";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("Name", self.Name);
    fields("Description", self.Description);
    fields("HasValue", self.HasValue);
    fields("Hidden", self.Hidden);
  }
};

// A command namespace. Absent lists are std::nullopt (written as null).
struct Namespace {
  std::string ParentName{};
  std::string Name{};
  std::optional<std::vector<std::string>> Aliases{};
  std::string Description{};
  sdk::plugin::Stage Stage{};

  // Name followed by the aliases.
  std::vector<std::string> NameAndAliases() const;

  friend bool operator==(const Namespace&, const Namespace&) = default;

  static constexpr std::string_view kJsonName = "Namespace";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("ParentName", self.ParentName);
    fields("Name", self.Name);
    fields("Aliases", self.Aliases);
    fields("Description", self.Description);
    fields("Stage", self.Stage);
  }
};

struct Command {
  std::string Namespace{};
  std::string Name{};
  std::string Alias{};  // counted only when Aliases is empty
  std::optional<std::vector<std::string>> Aliases{};
  std::string Description{};
  std::string Usage{};
  std::optional<std::vector<Flag>> Flags{};
  bool Hidden = false;
  sdk::plugin::Stage Stage{};

  // Name followed by the aliases; Name and Alias when there are no aliases
  // and Alias is set.
  std::vector<std::string> NameAndAliases() const;

  friend bool operator==(const Command&, const Command&) = default;

  static constexpr std::string_view kJsonName = "Command";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("Namespace", self.Namespace);
    fields("Name", self.Name);
    fields("Alias", self.Alias);
    fields("Aliases", self.Aliases);
    fields("Description", self.Description);
    fields("Usage", self.Usage);
    fields("Flags", self.Flags);
    fields("Hidden", self.Hidden);
    fields("Stage", self.Stage);
  }
};

// What a plug-in tells the host about itself.
struct PluginMetadata {
  std::string Name{};
  std::optional<std::vector<std::string>> Aliases{};
  VersionType Version{};
  VersionType MinCliVersion{};
  std::optional<std::vector<sdk::plugin::Namespace>> Namespaces{};
  std::optional<std::vector<sdk::plugin::Command>> Commands{};
  VersionType SDKVersion{};  // stamped by the SDK when the metadata is sent
  bool DelegateBashCompletion = false;

  // Name followed by the aliases.
  std::vector<std::string> NameAndAliases() const;

  friend bool operator==(const PluginMetadata&, const PluginMetadata&) = default;

  static constexpr std::string_view kJsonName = "PluginMetadata";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("Name", self.Name);
    fields("Aliases", self.Aliases);
    fields("Version", self.Version);
    fields("MinCliVersion", self.MinCliVersion);
    fields("Namespaces", self.Namespaces);
    fields("Commands", self.Commands);
    fields("SDKVersion", self.SDKVersion);
    fields("DelegateBashCompletion", self.DelegateBashCompletion);
  }
};

// The compact JSON document the host reads: keys in field order, every
// field written, absent lists as null, "<", ">" and "&" escaped, no line
// feed at the end.
std::string EncodeMetadata(const PluginMetadata& metadata);

}  // namespace sdk::plugin
