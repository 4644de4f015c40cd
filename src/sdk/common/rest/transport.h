#pragma once

#include <memory>
#include <string>

#include "sdk/common/error.h"
#include "sdk/common/rest/header.h"

namespace sdk::common::rest {

// A request ready to send: the body is complete in memory.
struct HttpRequest {
  std::string method;
  std::string url;
  Header header;
  std::string body;
};

// A complete answer. `status` is the status line after the protocol, e.g.
// "404 Not Found".
struct HttpResponse {
  std::string proto = "HTTP/1.1";
  int statusCode = 0;
  std::string status;
  Header header;
  std::string body;
};

using common::NetworkFailure;

// A failed exchange: kind kNetwork, the message in the HTTP client's words
// ("Get https://host/path: <cause>"), the failure class in Failure().
Error NetworkError(std::string_view method, std::string_view url, std::string_view cause,
                   NetworkFailure failure);

// Sends one request and returns the whole answer, whatever its status.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual Result<HttpResponse> RoundTrip(const HttpRequest& request) = 0;
};

}  // namespace sdk::common::rest
