#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "as/plugin/models/application.h"
#include "sdk/common/json/record.h"

namespace as::plugin::api {

// The Cloud Foundry application list of a space. TotalResults is read but
// not used; Resources absent or null stays nullopt.
struct AppsResponse {
  std::int64_t TotalResults = 0;
  std::optional<std::vector<models::Application>> Resources;

  static constexpr std::string_view kJsonName = "AppsResponse";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("total_results", self.TotalResults);
    fields("resources", self.Resources);
  }
};

}  // namespace as::plugin::api
