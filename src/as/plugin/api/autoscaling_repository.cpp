/*
 * Carries out the auto-scaling service's policy, status, history and default-value calls over
 * HTTP. Operations build their address with url() and hand the request to send() when only success
 * matters, or to fetch() when the body is decoded into a model; ReadHistory does its own exchange
 * to keep the raw body. All of them end in judge(), so failures are ranked the same way. The
 * endpoint is worked out once, when the repository is made, so a later change of AS_SERVER or of
 * the API endpoint does not reach an existing repository.
 */
#include "as/plugin/api/autoscaling_repository.h"

#include <cstdlib>

#include "as/plugin/api/rest_client.h"
#include "as/plugin/api/status_request.h"
#include "as/plugin/models/errors.h"
#include "sdk/common/rest/url.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::api {
namespace {

using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;
using sdk::common::rest::Into;
using sdk::common::rest::Reply;
using sdk::common::rest::Request;
using sdk::common::rest::Target;

constexpr std::string_view kPolicyPath = "/v1/autoscaler/apps/%s/policy";

// Rounds down to whole seconds before scaling, so 1,500,000 microseconds give "1000". floor also
// rounds down before 1970, where a plain cast would go towards zero: half a second before 1970
// gives "-1000", not "0".
std::string milliseconds(AutoscalingRepository::TimePoint time) {
  auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  return std::to_string(seconds * 1000);
}

class restAutoscalingRepository : public AutoscalingRepository {
 public:
  restAutoscalingRepository(APIClient apiClient, std::string endpoint)
      : apiClient_(std::move(apiClient)), endpoint_(std::move(endpoint)) {}

  Status Attach(const std::string& appGuid, const sdk::common::json::Value& policy) override {
    return send(Request(url(kPolicyPath, appGuid), "PUT").Body(policy));
  }

  Status Detach(const std::string& appGuid) override {
    return send(Request(url(kPolicyPath, appGuid), "DELETE"));
  }

  Result<models::DefaultValues> GetDefaultValues() override {
    // The path has no %s, so the empty argument is never used.
    return fetch<models::DefaultValues>(Request(url("/settings/policy/default", "")));
  }

  Result<models::HistoryPage> ReadHistory(const std::string& appGuid,
                                          std::optional<TimePoint> start,
                                          std::optional<TimePoint> end) override {
    // The client only checks that a body came; the page reads it once the
    // exchange is over, and keeps it instead of a copy.
    const Target anyBody([](std::string_view, bool) -> Status { return std::nullopt; });
    models::Error serviceError;
    Reply reply = apiClient_.Do(historyRequest(appGuid, start, end), anyBody, Into(serviceError));
    if (Status failed = judge(reply, serviceError)) return std::unexpected(*failed);
    // judge() lets a reply without a response pass when no error is set, since FailedAnswer
    // reports nothing for it; this check keeps the next line from reading a body that is not
    // there.
    if (!reply.response) return std::unexpected(Error("empty response body"));
    return models::HistoryPage(std::move(reply.response->body));
  }

  Result<models::Policy> GetPolicy(const std::string& appGuid) override {
    return fetch<models::Policy>(Request(url(kPolicyPath, appGuid)));
  }

  Status UpdatePolicyStatus(const std::string& appGuid, bool enable) override {
    return send(Request(url("/v1/autoscaler/apps/%s/policy/status", appGuid), "PUT")
                    .JSONBody(StatusRequest{enable}));
  }

 private:
  Request historyRequest(const std::string& appGuid, std::optional<TimePoint> start,
                         std::optional<TimePoint> end) const {
    // The final slash is not sent: regulateAPIEndpoint drops it, and the query parameters are
    // added to the address without it.
    Request request(url("/v1/autoscaler/apps/%s/scalinghistory/", appGuid));
    if (start) request.Query("startTime", milliseconds(*start));
    if (end) request.Query("endTime", milliseconds(*end));
    return request;
  }

  std::string url(std::string_view pathTemplate, const std::string& appGuid) const {
    return GetAPIFullUrl(endpoint_, pathTemplate, {appGuid});
  }

  // The service's error text first, then the client's error, then a failed
  // answer without an error text.
  Status judge(const Reply& reply, const models::Error& serviceError) const {
    if (!serviceError.Message.empty()) {
      return Error(sdk::tarvenn::terminal::VisibleText(serviceError.Text()));
    }
    if (reply.error) return reply.error;
    return FailedAnswer(reply);
  }

  // For calls whose success carries nothing the caller needs: the success target is left empty and
  // only the error body is decoded.
  Status send(Request request) {
    models::Error serviceError;
    Reply reply = apiClient_.Do(std::move(request), Target(), Into(serviceError));
    return judge(reply, serviceError);
  }

  template <class T>
  Result<T> fetch(Request request) {
    T value{};
    models::Error serviceError;
    Reply reply = apiClient_.Do(std::move(request), Into(value), Into(serviceError));
    // The value is handed out only after judge() finds no failure, so a model left at its defaults
    // or partly filled by a failed exchange never reaches the caller.
    if (Status failed = judge(reply, serviceError)) return std::unexpected(*failed);
    return value;
  }

  APIClient apiClient_;
  std::string endpoint_;
};

}  // namespace

std::string ServiceEndpoint(sdk::plugin::PluginContext& context) {
  const char* server = std::getenv("AS_SERVER");
  std::string endpoint;
  // An AS_SERVER that is set but empty counts as unset. A value given there is used as it stands,
  // without the "api" replacement below.
  if (server != nullptr && *server != '\0') {
    endpoint = server;
  } else {
    endpoint = context.CF().APIEndpoint();
    // The search is case-sensitive and takes the first match anywhere in the text: "api.host"
    // becomes "ScalingAPI.host". An endpoint without "api" is kept unchanged.
    if (size_t api = endpoint.find("api"); api != std::string::npos) {
      endpoint.replace(api, 3, "ScalingAPI");
    }
  }
  // Every path begins with "/": "https://host/" would give "//v1/...".
  while (endpoint.ends_with('/')) endpoint.pop_back();
  return endpoint;
}

std::string GetAPIFullUrl(const std::string& endpoint, std::string_view pathTemplate,
                          const std::vector<std::string>& arguments) {
  std::string path;
  size_t next = 0;
  for (size_t i = 0; i < pathTemplate.size(); ++i) {
    // At the last character substr yields just that one character, so a lone "%" at the end is
    // copied as it is. So is a "%s" for which no argument is left. After a match, the extra step
    // below skips the "s" and the loop's own step the "%".
    if (pathTemplate.substr(i, 2) == "%s" && next < arguments.size()) {
      // One segment whatever it holds: a "/", "?", "#" or ".." in an ID
      // from a server must not lead to another resource.
      path += sdk::common::rest::PathSegmentEscape(arguments[next++]);
      ++i;
    } else {
      path += pathTemplate[i];
    }
  }
  return regulateAPIEndpoint(endpoint + path);
}

std::string regulateAPIEndpoint(std::string url) {
  if (url.ends_with('/')) url.pop_back();
  if (url.find("://") == std::string::npos) url = "https://" + url;
  return url;
}

std::unique_ptr<AutoscalingRepository> NewAutoscalingRepository(
    sdk::plugin::PluginContext& context) {
  return NewAutoscalingRepository(getRestClient(context));
}

std::unique_ptr<AutoscalingRepository> NewAutoscalingRepository(APIClient apiClient) {
  // Taken from the client's context first, because the next line gives the client away to the
  // repository.
  std::string endpoint = ServiceEndpoint(apiClient.Context());
  return std::make_unique<restAutoscalingRepository>(std::move(apiClient), std::move(endpoint));
}

}  // namespace as::plugin::api
