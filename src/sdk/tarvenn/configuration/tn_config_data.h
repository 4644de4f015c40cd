#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/types/timestamp.h"
#include "sdk/tarvenn/configuration/persistor.h"
#include "sdk/tarvenn/models/models.h"

namespace sdk::tarvenn::configuration {

// The host's core configuration file. Durations count nanoseconds.
struct TNConfigData : DataInterface {
  std::string APIEndpoint;
  std::string ConsoleEndpoint;
  std::string CloudType;
  std::string CloudName;
  std::string Region;
  std::string RegionID;
  std::string IAMEndpoint;
  std::string IAMToken;  // token type, a blank and the token
  std::string IAMRefreshToken;
  models::Account Account;
  models::ResourceGroup ResourceGroup;
  common::types::Timestamp LoginAt;
  bool MEROTargeted = false;
  std::string MEROEnvID;
  std::optional<std::vector<models::PluginRepo>> PluginRepos;
  bool SSLDisabled = false;
  std::string Locale;
  std::string Trace;
  std::string ColorEnabled;
  std::int64_t HTTPTimeout = 0;
  std::string CLIInfoEndpoint;
  bool CheckCLIVersionDisabled = false;
  bool UsageStatsDisabled = false;
  std::string SDKVersion;
  std::int64_t UpdateCheckInterval = 0;
  std::int64_t UpdateRetryCheckInterval = 0;
  std::int64_t UpdateNotificationInterval = 0;

  // Every top-level member of the file as last read (or as last fully
  // written); not part of the JSON fields.
  RawMap raw;

  // The file content: every field, two blanks per level. Also makes `raw`
  // the map of these fields.
  common::Result<std::string> Marshal() override;
  // Reads the fields (keys matched ignoring letter case, unknown keys
  // ignored, missing keys leave the field) and then `raw`.
  common::Status Unmarshal(std::string_view bytes) override;

  static constexpr std::string_view kJsonName = "TNConfigData";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("APIEndpoint", self.APIEndpoint);
    fields("ConsoleEndpoint", self.ConsoleEndpoint);
    fields("CloudType", self.CloudType);
    fields("CloudName", self.CloudName);
    fields("Region", self.Region);
    fields("RegionID", self.RegionID);
    fields("IAMEndpoint", self.IAMEndpoint);
    fields("IAMToken", self.IAMToken);
    fields("IAMRefreshToken", self.IAMRefreshToken);
    fields("Account", self.Account);
    fields("ResourceGroup", self.ResourceGroup);
    fields("LoginAt", self.LoginAt);
    fields("MEROTargeted", self.MEROTargeted);
    fields("MEROEnvID", self.MEROEnvID);
    fields("PluginRepos", self.PluginRepos);
    fields("SSLDisabled", self.SSLDisabled);
    fields("Locale", self.Locale);
    fields("Trace", self.Trace);
    fields("ColorEnabled", self.ColorEnabled);
    fields("HTTPTimeout", self.HTTPTimeout);
    fields("CLIInfoEndpoint", self.CLIInfoEndpoint);
    fields("CheckCLIVersionDisabled", self.CheckCLIVersionDisabled);
    fields("UsageStatsDisabled", self.UsageStatsDisabled);
    fields("SDKVersion", self.SDKVersion);
    fields("UpdateCheckInterval", self.UpdateCheckInterval);
    fields("UpdateRetryCheckInterval", self.UpdateRetryCheckInterval);
    fields("UpdateNotificationInterval", self.UpdateNotificationInterval);
  }
};

}  // namespace sdk::tarvenn::configuration
