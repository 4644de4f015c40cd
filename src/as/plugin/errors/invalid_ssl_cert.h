#pragma once

#include <string>

#include "sdk/common/error.h"

namespace as::plugin::errors {

// A server certificate the client refused. `URL` is the host (and port) of
// the request, `Reason` a translated reason or empty.
struct InvalidSSLCert {
  std::string URL;
  std::string Reason;

  // "Received invalid SSL certificate from <URL>", then " - <Reason>" when
  // there is a reason; translated.
  std::string Text() const;
  // The error value carrying Text() (kind kNetwork).
  sdk::common::Error ToError() const;
};

InvalidSSLCert NewInvalidSSLCert(std::string url, std::string reason);

}  // namespace as::plugin::errors
