#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "sdk/common/rest/transport.h"

namespace sdk::common::rest {

// The largest answer body a transfer takes, counted after decompression.
// Well above the largest real answer (a history of 100,000 records is about
// 31 MB), well below what would exhaust the memory: a small compressed body
// may inflate to gigabytes, a server may send without end.
inline constexpr std::size_t kMaxResponseBytes = std::size_t{256} << 20;

// A transfer during which no byte arrives or leaves for this long is given
// up: the server stalled. (Connecting has its own, shorter time-out.)
inline constexpr std::chrono::seconds kStallTimeout{120};

// The slowest a whole transfer may be, in bytes per second: after its
// first stallTimeout, a transfer must have moved this many bytes for every
// further second. So a transfer takes at most stallTimeout plus one second
// per this many bytes of its answer, and a server that trickles a byte now
// and then, never quite stalling, is cut off too.
inline constexpr std::size_t kMinimumSpeed = 16 * 1024;

// The environment variables that move the limits above.
inline constexpr std::string_view kMaxAnswerSizeVariable = "AS_MAX_ANSWER_SIZE";
inline constexpr std::string_view kStallTimeoutVariable = "AS_STALL_TIMEOUT";
inline constexpr std::string_view kMinimumSpeedVariable = "AS_MIN_SPEED";

struct CurlOptions {
  bool verifyPeer = true;
  // False: no proxy whatever the environment says. True: the proxy that
  // https_proxy (or HTTPS_PROXY), http_proxy and no_proxy (or NO_PROXY) name.
  bool environmentProxy = false;
  // PEM certificates trusted on top of the system's (tests use their own
  // authority).
  std::string extraCaPem;
  // True: a redirect to another origin (scheme, host or port), and so also
  // from https to http, is refused instead of followed; for requests that
  // carry credentials in their body.
  bool sameOriginRedirects = false;
  std::size_t maxResponseBytes = kMaxResponseBytes;
  std::chrono::milliseconds stallTimeout = kStallTimeout;
  std::size_t minimumSpeed = kMinimumSpeed;  // 0: no limit
};

// `options` with the three limits taken from their environment variables
// where set: AS_MAX_ANSWER_SIZE (bytes, or with KiB, MiB, GiB),
// AS_STALL_TIMEOUT (seconds) and AS_MIN_SPEED (bytes per second, or with
// KiB; 0 turns the limit off). A value that is none of these aborts with a
// configuration error.
CurlOptions WithLimitsFromEnvironment(CurlOptions options);

// The HTTP/1.1 client over libcurl: speaks http and https only, follows at
// most 10 redirects (to http and https only), accepts and inflates
// compressed answers, keeps connections open between requests. A transfer
// ends when it stalls (stallTimeout without a byte), when it is slower than
// minimumSpeed after its first stallTimeout, or when the answer grows beyond
// maxResponseBytes; an answer head larger than libcurl takes (100 KiB a
// line) is told as such. libcurl is initialised once, on the first request
// of the process.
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

// The platform's default client, which the token services use: certificates
// verified, proxy from the environment, no redirect to another origin, not
// traced. Process-wide; tests may replace it.
std::shared_ptr<Transport> DefaultTransport();
void SetDefaultTransport(std::shared_ptr<Transport> transport);

}  // namespace sdk::common::rest
