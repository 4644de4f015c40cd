#pragma once

#include <memory>
#include <optional>
#include <string>

#include "as/plugin/api/api_client.h"
#include "as/plugin/models/application.h"
#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"

namespace as::plugin::api {

// The Cloud Foundry API's application lookup.
class AppsRepository {
 public:
  virtual ~AppsRepository() = default;

  // The first application called `name` in the targeted space (GET
  // <api>/v2/spaces/<space>/apps?q=name:<name>, first page only); nullopt
  // when there is none or the first one has no GUID. Fails with the API's
  // error (CFError text, control characters shown escaped), the client's
  // error, or the ErrorResponse of a failed answer that carried no error
  // code.
  virtual sdk::common::Result<std::optional<models::Application>> FindByName(
      const std::string& name) = 0;
};

std::unique_ptr<AppsRepository> NewAppsRepository(sdk::plugin::PluginContext& context);
// Over a given client (and its context).
std::unique_ptr<AppsRepository> NewAppsRepository(APIClient apiClient);

}  // namespace as::plugin::api
