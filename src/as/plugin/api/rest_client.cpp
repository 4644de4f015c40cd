#include "as/plugin/api/rest_client.h"

#include "sdk/common/rest/curl_transport.h"
#include "sdk/tarvenn/http/trace_logging_transport.h"

namespace as::plugin::api {
namespace {

std::shared_ptr<const sdk::common::rest::Client>& sharedClient() {
  static std::shared_ptr<const sdk::common::rest::Client> client;
  return client;
}

}  // namespace

APIClient getRestClient(sdk::plugin::PluginContext& context) {
  auto& client = sharedClient();
  if (!client) {
    sdk::common::rest::CurlOptions options;
    options.verifyPeer = !context.IsSSLDisabled();
    // Behind a proxy the service and the Cloud Foundry API are reached
    // through it, as the token refresh and the connection TIP assume.
    options.environmentProxy = true;
    auto made = std::make_shared<sdk::common::rest::Client>();
    made->HTTPClient = sdk::tarvenn::http::NewTraceLoggingTransport(
        std::make_shared<sdk::common::rest::CurlTransport>(
            sdk::common::rest::WithLimitsFromEnvironment(options)));
    client = std::move(made);
  }
  return APIClient(client, context);
}

void SetSharedRestClient(std::shared_ptr<const sdk::common::rest::Client> client) {
  sharedClient() = std::move(client);
}

}  // namespace as::plugin::api
