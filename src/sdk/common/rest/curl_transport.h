#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "sdk/common/rest/transport.h"

namespace sdk::common::rest {

struct CurlOptions {
  bool verifyPeer = true;
  // False: no proxy whatever the environment says. True: the proxy that
  // http_proxy, https_proxy and no_proxy name.
  bool environmentProxy = false;
  // PEM certificates trusted on top of the system's (tests use their own
  // authority).
  std::string extraCaPem;
};

// The HTTP/1.1 client over libcurl: follows at most 10 redirects, accepts
// and inflates compressed answers, keeps connections open between requests,
// has no overall time-out. libcurl is initialised once, on the first
// request of the process.
class CurlTransport : public Transport {
 public:
  explicit CurlTransport(CurlOptions options = {});
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // Fails with NetworkError when no answer arrives.
  Result<HttpResponse> RoundTrip(const HttpRequest& request) override;

 private:
  CurlOptions options_;
  std::mutex mutex_;
  void* handle_ = nullptr;  // CURL*, made on the first request, reused after
};

// The platform's default client: certificates verified, proxy from the
// environment, not traced. Process-wide; tests may replace it.
std::shared_ptr<Transport> DefaultTransport();
void SetDefaultTransport(std::shared_ptr<Transport> transport);

}  // namespace sdk::common::rest
