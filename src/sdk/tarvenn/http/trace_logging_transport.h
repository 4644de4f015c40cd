#pragma once

#include <memory>

#include "sdk/common/rest/transport.h"

namespace sdk::tarvenn::http {

// Sends through `inner` and dumps every request, and every answer that
// arrives, to the process-wide trace printer (trace::Logger) in HTTP/1.1
// form with credentials masked by trace::Sanitize. A multipart body is left
// out of the dump. A failed exchange shows only the request.
class TraceLoggingTransport : public common::rest::Transport {
 public:
  explicit TraceLoggingTransport(std::shared_ptr<common::rest::Transport> inner);

  common::Result<common::rest::HttpResponse> RoundTrip(
      const common::rest::HttpRequest& request) override;

 private:
  std::shared_ptr<common::rest::Transport> inner_;
};

// Over the default transport when `inner` is null.
std::shared_ptr<TraceLoggingTransport> NewTraceLoggingTransport(
    std::shared_ptr<common::rest::Transport> inner = nullptr);

// The dump texts, lines ended by CR LF. Control characters in the parts
// (URL, header names and values, status, body) are shown escaped
// (VisibleText), so a trace read on a terminal shows what came, never
// obeys it.
std::string DumpRequest(const common::rest::HttpRequest& request, bool withBody);
std::string DumpResponse(const common::rest::HttpResponse& response);

}  // namespace sdk::tarvenn::http
