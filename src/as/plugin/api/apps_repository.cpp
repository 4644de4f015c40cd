/*
 * Looks up an application by name in the targeted space through the Cloud Foundry v2 API. The
 * APIClient adds the token and sends the request; the answer is decoded into one of two local
 * values, a page of applications or a CFError, and FindByName boils both down to one result.
 */
#include "as/plugin/api/apps_repository.h"

#include "as/plugin/api/apps_response.h"
#include "as/plugin/api/rest_client.h"
#include "as/plugin/models/errors.h"

namespace as::plugin::api {
namespace {

using sdk::common::Error;
using sdk::common::Result;

class restAppsRepository : public AppsRepository {
 public:
  explicit restAppsRepository(APIClient apiClient) : apiClient_(std::move(apiClient)) {}

  Result<std::optional<models::Application>> FindByName(const std::string& name) override {
    sdk::plugin::CFContext& cf = apiClient_.Context().CF();
    sdk::common::rest::Request request =
        sdk::common::rest::GetRequest(cf.APIEndpoint() + "/v2/spaces/" + cf.CurrentSpace().GUID +
                                      "/apps")
            .Query("q", "name:" + name);
    AppsResponse apps;
    models::CFError cfError;
    sdk::common::rest::Reply reply =
        apiClient_.Do(request, sdk::common::rest::Into(apps), sdk::common::rest::Into(cfError));
    // The API's own error is looked at first because it says more than the client's. FailedAnswer
    // comes last, for a non-2xx answer without an error code: skipped, it would look like an empty
    // page and be reported as no such application.
    if (!cfError.ErrorCode.empty()) return std::unexpected(Error(cfError.Text()));
    if (reply.error) return std::unexpected(*reply.error);
    if (sdk::common::Status failed = FailedAnswer(reply)) return std::unexpected(*failed);
    if (apps.Resources && !apps.Resources->empty()) return apps.Resources->front();
    return std::nullopt;
  }

 private:
  APIClient apiClient_;
};

}  // namespace

std::unique_ptr<AppsRepository> NewAppsRepository(sdk::plugin::PluginContext& context) {
  return NewAppsRepository(getRestClient(context));
}

std::unique_ptr<AppsRepository> NewAppsRepository(APIClient apiClient) {
  return std::make_unique<restAppsRepository>(std::move(apiClient));
}

}  // namespace as::plugin::api
