#include "as/plugin/api/api_client.h"

#include "as/plugin/errors/invalid_ssl_cert.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/rest/url.h"
#include "sdk/tarvenn/terminal/color.h"

namespace as::plugin::api {

using sdk::common::Error;
using sdk::common::ErrorKind;
using sdk::common::NetworkFailure;
using sdk::common::rest::Reply;

Error WrapNetworkErrors(std::string_view host, const Error& error) {
  switch (error.Failure()) {
    case NetworkFailure::kUnknownAuthority:
      return errors::NewInvalidSSLCert(std::string(host), i18n::T("unknown authority")).ToError();
    case NetworkFailure::kHostMismatch:
      return errors::NewInvalidSSLCert(std::string(host),
                                       i18n::T("not valid for the requested host"))
          .ToError();
    case NetworkFailure::kInvalidCertificate:
      return errors::NewInvalidSSLCert(std::string(host), "").ToError();
    case NetworkFailure::kConnect:
      return Error(error.Message() + "\n" +
                       i18n::T("TIP: If you are behind a firewall and require an HTTP proxy, "
                               "verify the https_proxy environment variable is correctly set. "
                               "Else, check your network connection."),
                   ErrorKind::kNetwork);
    case NetworkFailure::kNone:
    case NetworkFailure::kOther:
      break;
  }
  return error;
}

sdk::common::Status FailedAnswer(const Reply& reply) {
  if (!reply.response) return std::nullopt;
  int status = reply.response->statusCode;
  if (status >= 200 && status <= 299) return std::nullopt;
  return sdk::common::rest::NewErrorResponse(status, reply.response->body);
}

Reply APIClient::Do(sdk::common::rest::Request request, const sdk::common::rest::Target& success,
                    const sdk::common::rest::Target& error) {
  request.Set("Authorization", context_->CF().UAAToken());
  // Whatever a 401 answer puts into the error value must not survive into
  // the retry.
  std::function<void()> restoreError = error ? error.Save() : [] {};

  Reply first = restClient_->Do(request, success, error);
  if (first.error) {
    std::string host;
    if (auto url = sdk::common::rest::ParseUrl(request.RawUrl())) host = url->host;
    first.error = WrapNetworkErrors(host, *first.error);
    if (!first.response) return first;
  }
  if (!first.response || first.response->statusCode != 401) return first;

  // An expired token gets one refresh and one retry; never loop.
  sdk::common::Result<std::string> authorization = context_->CF().RefreshUAAToken();
  if (!authorization) {
    if (authorization.error().Kind() == ErrorKind::kInvalidToken) {
      first.error = Error(
          i18n::T("\nYour login state has expired. Use '{{.Command}}' to relogin and try again.\n",
                  {{"Command", sdk::tarvenn::terminal::CommandColor("tn login")}}));
    } else {
      first.error = Error(i18n::T(
          "\nAuthentication failed. Unable to refresh auth token: {{.Error}}. Try again later.\n",
          {{"Error", authorization.error().Message()}}));
    }
    return first;
  }
  request.Set("Authorization", *authorization);
  restoreError();
  return restClient_->Do(request, success, error);
}

}  // namespace as::plugin::api
