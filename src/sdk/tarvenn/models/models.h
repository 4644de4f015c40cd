/*
 * Holds plain value records that carry their own JSON mapping. Each JsonFields hands key and
 * member pairs to a visitor supplied by the caller, and because Self is deduced, one list works on
 * const and mutable records. A nested record, such as the quota inside an organization, is passed
 * whole as one field. The defaulted comparisons go member by member, so a new member joins
 * equality by itself but reaches JSON only once JsonFields names it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/common/json/record.h"

namespace sdk::tarvenn::models {

// The small value records of the host's configuration files. JSON keys are
// the field names unless given otherwise.

struct Account {
  std::string GUID;
  std::string Name;
  std::string Owner;

  static constexpr std::string_view kJsonName = "Account";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    // The literal is the stored key, so renaming the member must leave it alone or existing files
    // no longer match.
    fields("GUID", self.GUID);
    fields("Name", self.Name);
    fields("Owner", self.Owner);
  }
  friend bool operator==(const Account&, const Account&) = default;
};

// TNConfigData does not embed this record; its Region and RegionID are two plain strings.
struct Region {
  std::string MCCPID;
  std::string Name;

  static constexpr std::string_view kJsonName = "Region";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("MCCPID", self.MCCPID);
    fields("Name", self.Name);
  }
  friend bool operator==(const Region&, const Region&) = default;
};

struct ResourceGroup {
  std::string GUID;
  std::string Name;
  std::string State;
  // Without the initializer a default-initialized record would hold an indeterminate value that
  // comparison would then read.
  bool Default = false;
  std::string QuotaID;

  static constexpr std::string_view kJsonName = "ResourceGroup";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("GUID", self.GUID);
    fields("Name", self.Name);
    fields("State", self.State);
    fields("Default", self.Default);
    fields("QuotaID", self.QuotaID);
  }
  friend bool operator==(const ResourceGroup&, const ResourceGroup&) = default;
};

// TNConfigData keeps these in an optional vector, so an absent list and an empty one stay
// distinct.
struct PluginRepo {
  std::string Name;
  std::string URL;

  static constexpr std::string_view kJsonName = "PluginRepo";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("Name", self.Name);
    fields("URL", self.URL);
  }
  friend bool operator==(const PluginRepo&, const PluginRepo&) = default;
};

// Keys here are lower case with underscores, and some differ from the member in wording too, such
// as total_routes for RoutesLimit.
struct QuotaFields {
  std::string GUID;
  std::string Name;
  std::int64_t MemoryLimitInMB = 0;
  std::int64_t InstanceMemoryLimitInMB = 0;
  std::int64_t RoutesLimit = 0;
  std::int64_t ServicesLimit = 0;
  bool NonBasicServicesAllowed = false;
  std::int64_t AppInstanceLimit = 0;

  static constexpr std::string_view kJsonName = "QuotaFields";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    // The one field marked kOmitEmpty, so an empty GUID is left out of the output; the limits
    // carry no such mark.
    fields("guid", self.GUID, common::json::FieldOption::kOmitEmpty);
    fields("name", self.Name);
    fields("memory_limit", self.MemoryLimitInMB);
    fields("instance_memory_limit", self.InstanceMemoryLimitInMB);
    fields("total_routes", self.RoutesLimit);
    fields("total_services", self.ServicesLimit);
    fields("non_basic_services_allowed", self.NonBasicServicesAllowed);
    fields("app_instance_limit", self.AppInstanceLimit);
  }
  friend bool operator==(const QuotaFields&, const QuotaFields&) = default;
};

struct OrganizationFields {
  std::string GUID;
  std::string Name;
  QuotaFields QuotaDefinition;

  static constexpr std::string_view kJsonName = "OrganizationFields";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("GUID", self.GUID);
    fields("Name", self.Name);
    fields("QuotaDefinition", self.QuotaDefinition);
  }
  // Equality reaches into QuotaDefinition, so organizations that differ in a single quota limit
  // are unequal.
  friend bool operator==(const OrganizationFields&, const OrganizationFields&) = default;
};

struct SpaceFields {
  std::string GUID;
  std::string Name;
  bool AllowSSH = false;

  static constexpr std::string_view kJsonName = "SpaceFields";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("GUID", self.GUID);
    fields("Name", self.Name);
    fields("AllowSSH", self.AllowSSH);
  }
  friend bool operator==(const SpaceFields&, const SpaceFields&) = default;
};

}  // namespace sdk::tarvenn::models
