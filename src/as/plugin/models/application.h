/*
 * Maps an application list entry to its GUID, nested in JSON as metadata.guid; JsonFields pairs
 * each key with its member.
 */
#pragma once

#include <string>
#include <string_view>

#include "sdk/common/json/record.h"

namespace as::plugin::models {

struct Metadata {
  std::string Guid;

  static constexpr std::string_view kJsonName = "Metadata";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("guid", self.Guid);
  }
};

// An entry of the Cloud Foundry application list.
struct Application {
  // The qualified type is needed because the member has the same name as its type.
  models::Metadata Metadata;

  static constexpr std::string_view kJsonName = "Application";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("metadata", self.Metadata);
  }
};

}  // namespace as::plugin::models
