#pragma once

#include <optional>
#include <string>

#include "as/plugin/api/api_client.h"
#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/models/history.h"
#include "sdk/common/error.h"

namespace test_support {

// The scaling history the slow, plain way: the same request as
// AutoscalingRepository::ReadHistory, its answer decoded at once into held
// records by the client's records decoder, and judged as the repository
// judges every answer (the service's error text, else the client's error,
// else a failed answer). The reference that ReadHistory's pages are checked
// against.
sdk::common::Result<as::plugin::models::HistoryResponse> GetHistory(
    as::plugin::api::APIClient apiClient, const std::string& appGuid,
    std::optional<as::plugin::api::AutoscalingRepository::TimePoint> start,
    std::optional<as::plugin::api::AutoscalingRepository::TimePoint> end);

}  // namespace test_support
