/*
 * Words a refused certificate as translated text and wraps that text as a network error.
 */
#include "as/plugin/errors/invalid_ssl_cert.h"

#include "as/plugin/i18n/i18n.h"

namespace as::plugin::errors {

std::string InvalidSSLCert::Text() const {
  std::string text = i18n::T("Received invalid SSL certificate from ") + URL;
  // The separator belongs to the reason, so an empty reason leaves the text ending with the URL.
  if (!Reason.empty()) text += " - " + Reason;
  return text;
}

sdk::common::Error InvalidSSLCert::ToError() const {
  return sdk::common::Error(Text(), sdk::common::ErrorKind::kNetwork);
}

InvalidSSLCert NewInvalidSSLCert(std::string url, std::string reason) {
  return InvalidSSLCert{std::move(url), std::move(reason)};
}

}  // namespace as::plugin::errors
