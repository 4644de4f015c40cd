#pragma once

#include <memory>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/plugin/plugin_context.h"

namespace as::plugin::api {

// The authenticated door to the Cloud Foundry API and the auto-scaling
// service: every request carries the stored Cloud Foundry access token; a
// 401 answer gets one token refresh and one retry.
class APIClient {
 public:
  APIClient(std::shared_ptr<const sdk::common::rest::Client> restClient,
            sdk::plugin::PluginContext& context)
      : restClient_(std::move(restClient)), context_(&context) {}

  // Sends `request` with Authorization set to the stored token text; a
  // token holding a line break or another control character is not sent
  // and counts as refused. On a 401 answer: refreshes the token through the
  // context, puts `error` back to its state before the first attempt and
  // sends once more; that answer is the result as it stands. When the
  // refresh fails, `error` is put back too, so that the refresh's message is
  // the one the caller sees: a refresh refused as an invalid token gives the
  // "login state has expired" message, any other refresh failure the
  // "Authentication failed" one. Connection and certificate failures of the
  // first attempt are worded by WrapNetworkErrors.
  sdk::common::rest::Reply Do(sdk::common::rest::Request request,
                              const sdk::common::rest::Target& success = {},
                              const sdk::common::rest::Target& error = {});

  sdk::plugin::PluginContext& Context() const { return *context_; }

 private:
  std::shared_ptr<const sdk::common::rest::Client> restClient_;
  sdk::plugin::PluginContext* context_;
};

// The ErrorResponse of a non-2xx answer (whose body then decoded into the
// error value, or Do would have failed), so that an error body without an
// error text still counts as a failure. Nothing for 2xx or no answer.
sdk::common::Status FailedAnswer(const sdk::common::rest::Reply& reply);

// Words a failed exchange for the user: an untrusted, mismatched or
// otherwise invalid certificate becomes InvalidSSLCert for `host`; a failed
// connection attempt keeps the client's text and gains a line feed and the
// proxy TIP. Every other error comes back unchanged.
sdk::common::Error WrapNetworkErrors(std::string_view host, const sdk::common::Error& error);

}  // namespace as::plugin::api
