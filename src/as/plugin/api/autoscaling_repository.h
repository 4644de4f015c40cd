#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "as/plugin/api/api_client.h"
#include "as/plugin/models/default_values.h"
#include "as/plugin/models/history_page.h"
#include "as/plugin/models/policy.h"
#include "sdk/common/error.h"
#include "sdk/common/json/value.h"
#include "sdk/plugin/plugin_context.h"

namespace as::plugin::api {

// The auto-scaling service's policy, status, history and default values.
// Every operation fails with the service's error text when the answer
// carried one, else with the client's error, else with the ErrorResponse of
// a failed answer.
class AutoscalingRepository {
 public:
  // Microseconds keep every year from 0000 to 9999 exact; a count of
  // nanoseconds would end at 1677 and 2262.
  using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

  virtual ~AutoscalingRepository() = default;

  // PUT /v1/autoscaler/apps/<guid>/policy with `policy` as compact JSON.
  virtual sdk::common::Status Attach(const std::string& appGuid,
                                     const sdk::common::json::Value& policy) = 0;
  // DELETE /v1/autoscaler/apps/<guid>/policy.
  virtual sdk::common::Status Detach(const std::string& appGuid) = 0;
  // GET /settings/policy/default.
  virtual sdk::common::Result<models::DefaultValues> GetDefaultValues() = 0;
  // GET /v1/autoscaler/apps/<guid>/scalinghistory with startTime and endTime
  // (milliseconds, whole seconds) for the times given. The answer is kept
  // as text, for histories of any length; the page reads it when its
  // records are first wanted (HistoryPage::Read), which fails with the
  // decoder's error for an answer that is not a history document (see
  // sdk::common::rest::NewDecodeError for how to show it).
  virtual sdk::common::Result<models::HistoryPage> ReadHistory(const std::string& appGuid,
                                                               std::optional<TimePoint> start,
                                                               std::optional<TimePoint> end) = 0;
  // GET /v1/autoscaler/apps/<guid>/policy.
  virtual sdk::common::Result<models::Policy> GetPolicy(const std::string& appGuid) = 0;
  // PUT /v1/autoscaler/apps/<guid>/policy/status with {"enable":<enable>}.
  virtual sdk::common::Status UpdatePolicyStatus(const std::string& appGuid, bool enable) = 0;
};

// The service endpoint is AS_SERVER when set, else the Cloud Foundry API
// endpoint with its first "api" replaced by "ScalingAPI"; trailing slashes
// are dropped.
std::unique_ptr<AutoscalingRepository> NewAutoscalingRepository(
    sdk::plugin::PluginContext& context);
// Over a given client (and its context).
std::unique_ptr<AutoscalingRepository> NewAutoscalingRepository(APIClient apiClient);

// The service endpoint for `context` (see NewAutoscalingRepository).
std::string ServiceEndpoint(sdk::plugin::PluginContext& context);

// `endpoint` followed by `pathTemplate` with each %s filled by the next
// argument as one path segment (PathSegmentEscape), made regular by
// regulateAPIEndpoint.
std::string GetAPIFullUrl(const std::string& endpoint, std::string_view pathTemplate,
                          const std::vector<std::string>& arguments);

// Drops one trailing "/" and puts "https://" in front when there is no
// "://".
std::string regulateAPIEndpoint(std::string url);

}  // namespace as::plugin::api
