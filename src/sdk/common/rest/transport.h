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

// What went wrong when a request got no answer, for callers that word their
// own message (see NetworkError).
enum class NetworkFailure {
  kOther,               // after the connection was made, redirect limit, ...
  kConnect,             // refused, unreachable or unresolvable host
  kUnknownAuthority,    // certificate signed by an untrusted authority
  kHostMismatch,        // certificate not valid for the requested host
  kInvalidCertificate,  // expired, not yet valid, wrong use, ...
};

// A failed exchange: kind kNetwork, the message in the HTTP client's words
// ("Get https://host/path: <cause>"), the failure class in Code().
Error NetworkError(std::string_view method, std::string_view url, std::string_view cause,
                   NetworkFailure failure);
// kOther for errors that are not network errors.
NetworkFailure FailureOf(const Error& error);

// Sends one request and returns the whole answer, whatever its status.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual Result<HttpResponse> RoundTrip(const HttpRequest& request) = 0;
};

}  // namespace sdk::common::rest
