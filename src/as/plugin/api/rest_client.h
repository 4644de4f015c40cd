#pragma once

#include <memory>

#include "as/plugin/api/api_client.h"
#include "sdk/common/rest/client.h"
#include "sdk/plugin/plugin_context.h"

namespace as::plugin::api {

// A new APIClient over the process-wide REST client, which is made on the
// first call: traced, the proxy of the environment (https_proxy, http_proxy,
// no_proxy), certificates verified unless the context's IsSSLDisabled (as it
// is at that first call).
APIClient getRestClient(sdk::plugin::PluginContext& context);

// Replaces the process-wide REST client (tests); nullptr makes the next
// getRestClient build it afresh.
void SetSharedRestClient(std::shared_ptr<const sdk::common::rest::Client> client);

}  // namespace as::plugin::api
