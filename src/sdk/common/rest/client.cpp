/*
 * Turns a Request into one exchange over a Transport and sorts the answer into a Reply. Client::Do
 * fills in missing headers, sends, then picks a Target by status code: `success` for 2xx, `error`
 * for the rest. A failure to build or send leaves Reply::response empty, while later failures keep
 * the answer beside the error.
 */
#include "sdk/common/rest/client.h"

#include "sdk/common/rest/curl_transport.h"
#include "sdk/common/strings.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace sdk::common::rest {

Target Target::Bytes(std::string& sink) {
  Target target;
  target.sink_ = &sink;
  return target;
}

std::function<void()> Target::Save() const {
  // Calling an empty std::function throws, hence the no-op.
  if (!snapshot_) return [] {};
  return snapshot_();
}

Error NewErrorResponse(int statusCode, std::string body) {
  // The body is shown, never obeyed: its control characters come escaped.
  std::string message = "Error response from server. Status code: " + std::to_string(statusCode) +
                        "; message: " + tarvenn::terminal::VisibleText(body);
  // `message` is finished before `body` is moved, so the error still carries the unescaped text.
  return Error::Response(std::move(message), statusCode, std::move(body));
}

Error NewDecodeError(const Error& decoderError) {
  // A decoding error may quote the answer ("last read: ..."); it is shown
  // with its control characters escaped, and DescribeWithoutContent still
  // tells it without quoting anything.
  return Error(tarvenn::terminal::VisibleText(decoderError.Message()), decoderError.Kind())
      .WithDetail(json::DescribeWithoutContent(decoderError));
}

Reply Client::Do(const Request& request, const Target& success, const Target& error) const {
  Result<HttpRequest> built = request.Build();
  if (!built) return Reply{std::nullopt, built.error()};
  // Runs before the JSON fallbacks below, so a DefaultHeader Accept beats them and the request's
  // own beats both.
  for (const auto& [name, values] : DefaultHeader) {
    if (!HasHeader(built->header, name)) {
      auto& target = built->header[name];
      target.insert(target.end(), values.begin(), values.end());
    }
  }
  if (!HasHeader(built->header, "Accept")) built->header["Accept"] = {"application/json"};
  if (!HasHeader(built->header, "Content-Type")) {
    built->header["Content-Type"] = {"application/json"};
  }

  std::shared_ptr<Transport> transport = HTTPClient ? HTTPClient : DefaultTransport();
  Result<HttpResponse> sent = transport->RoundTrip(*built);
  if (!sent) return Reply{std::nullopt, sent.error()};

  Reply reply{std::move(*sent), std::nullopt};
  const HttpResponse& response = *reply.response;
  if (response.statusCode < 200 || response.statusCode > 299) {
    // Decode returns a set Status on failure, so a 404 whose JSON fits `error` returns here with
    // no reply.error. An empty body or a byte sink falls through.
    if (!response.body.empty() && error && !error.IsBytes() &&
        !error.Decode(response.body, false)) {
      return reply;
    }
    reply.error = NewErrorResponse(response.statusCode, response.body);
    return reply;
  }
  if (!success) return reply;
  // Comes before the blank check: an empty 2xx body is fine for a byte sink.
  if (success.IsBytes()) {
    success.Write(response.body);
    return reply;
  }
  if (IsBlank(response.body, kJsonSpace)) {
    reply.error = Error("empty response body");
    return reply;
  }
  Status failed = success.Decode(response.body, true);
  if (failed) reply.error = NewDecodeError(*failed);
  return reply;
}

Client NewClient() { return Client{}; }

}  // namespace sdk::common::rest
