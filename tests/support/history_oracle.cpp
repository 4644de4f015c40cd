/*
 * Fetches an application's scaling history in one request and returns it fully decoded, as a
 * reference result. The request goes through the API client, which fills either the history or the
 * service's error record; the answer is then checked for errors before the history is returned.
 */
#include "support/history_oracle.h"

#include <chrono>
#include <utility>

#include "as/plugin/models/errors.h"
#include "sdk/common/rest/url.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace test_support {

namespace api = as::plugin::api;
namespace models = as::plugin::models;
using sdk::common::Error;
using sdk::common::rest::Into;

namespace {

std::string milliseconds(api::AutoscalingRepository::TimePoint time) {
  // Rounds down to whole seconds before scaling, so 1.999 s gives "1000", not "1999".
  auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  return std::to_string(seconds * 1000);
}

}  // namespace

sdk::common::Result<models::HistoryResponse> GetHistory(
    api::APIClient apiClient, const std::string& appGuid,
    std::optional<api::AutoscalingRepository::TimePoint> start,
    std::optional<api::AutoscalingRepository::TimePoint> end) {
  const std::string endpoint = api::ServiceEndpoint(apiClient.Context());
  sdk::common::rest::Request request(
      api::GetAPIFullUrl(endpoint, "/v1/autoscaler/apps/%s/scalinghistory/", {appGuid}));
  // A missing bound leaves its parameter out of the query altogether.
  if (start) request.Query("startTime", milliseconds(*start));
  if (end) request.Query("endTime", milliseconds(*end));
  models::HistoryResponse history;
  models::Error serviceError;
  sdk::common::rest::Reply reply =
      apiClient.Do(std::move(request), Into(history), Into(serviceError));
  if (!serviceError.Message.empty()) {
    // The text comes from the server, so control characters in it are made visible before it
    // becomes an error message.
    return std::unexpected(Error(sdk::tarvenn::terminal::VisibleText(serviceError.Text())));
  }
  if (reply.error) return std::unexpected(*reply.error);
  if (sdk::common::Status failed = api::FailedAnswer(reply)) return std::unexpected(*failed);
  return history;
}

}  // namespace test_support
