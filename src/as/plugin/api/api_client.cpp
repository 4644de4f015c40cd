#include "as/plugin/api/api_client.h"

#include "as/plugin/errors/invalid_ssl_cert.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/rest/header.h"
#include "sdk/common/rest/url.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::api {

using sdk::common::Error;
using sdk::common::ErrorKind;
using sdk::common::NetworkFailure;
using sdk::common::rest::Reply;

Error WrapNetworkErrors(std::string_view requestHost, const Error& error) {
  // The host comes from a configuration file: shown, not obeyed.
  const std::string host = sdk::tarvenn::terminal::VisibleText(requestHost);
  switch (error.Failure()) {
    case NetworkFailure::kUnknownAuthority:
      return errors::NewInvalidSSLCert(host, i18n::T("unknown authority")).ToError();
    case NetworkFailure::kHostMismatch:
      return errors::NewInvalidSSLCert(host, i18n::T("not valid for the requested host")).ToError();
    case NetworkFailure::kInvalidCertificate:
      return errors::NewInvalidSSLCert(host, "").ToError();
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
  const std::string token = context_->CF().UAAToken();
  // Whatever a 401 answer puts into the error value must not survive into
  // the retry, nor outlive a failed refresh, whose message is the one that
  // tells the user what to do.
  std::function<void()> restoreError = error ? error.Save() : [] {};

  Reply first;
  // A stored token that cannot be sent (a line break would end the header
  // early and send the rest of it as a header line of its own) is not sent:
  // a refresh replaces it.
  if (sdk::common::rest::IsValidHeaderValue(token)) {
    request.Set("Authorization", token);
    first = restClient_->Do(request, success, error);
    if (first.error) {
      std::string host;
      if (auto url = sdk::common::rest::ParseUrl(request.RawUrl())) host = url->host;
      first.error = WrapNetworkErrors(host, *first.error);
      if (!first.response) return first;
    }
    if (!first.response || first.response->statusCode != 401) return first;
  }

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
    restoreError();
    return first;
  }
  request.Set("Authorization", *authorization);
  restoreError();
  return restClient_->Do(request, success, error);
}

}  // namespace as::plugin::api
